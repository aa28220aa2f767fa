#pragma once
// The start-up question about work a window left unsaved when it ended
// without its close query (a crash, a kill, a power cut, a signal): asked for
// each recovery file whose window is gone, one after another, before anything
// else. Each file the user restores opens in a window of its own. A damaged
// file is reported and kept aside under a name of its own, never deleted.

#include "files/recovery_store.h"

#include <QString>

#include <vector>

class QWidget;

namespace moriso {

struct Recovered {
    RecoveryState state;
    // Still holds the file: it goes once the restored window has written its own.
    Orphan orphan;
};

// "保存されていない変更が残っています。..." naming the document and the time.
QString RecoveryQuestion(const RecoveryState& state);

// Asks about every recovery file of `store`'s folder whose window is gone; the
// ones answered 復元する, oldest first. 破棄 removes the file at once.
std::vector<Recovered> OfferRecoveries(RecoveryStore& store, IFileSystem& fs, QWidget* parent);

} // namespace moriso
