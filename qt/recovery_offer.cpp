#include "qt/recovery_offer.h"

#include "app/main.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>

#include <chrono>

namespace moriso {

QString RecoveryQuestion(const RecoveryState& state) {
    const QString name = state.basePath == TMain::NewFileName
                             ? QStringLiteral("NewFile (名前を付けて保存していない文書)")
                             : QString::fromStdString(state.basePath);
    const QString when =
        QDateTime::fromSecsSinceEpoch(state.takenAt).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    return QStringLiteral("保存されていない変更が残っています。\n\n文書: %1\n時刻: %2\n\n"
                          "復元すると、この変更を含む文書が開きます。")
        .arg(name, when);
}

namespace {

bool AskRestore(const RecoveryState& state, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(TMain::Caption), RecoveryQuestion(state),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("recoveryQuestion"));
    QPushButton* restore = box.addButton(QStringLiteral("復元する"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("破棄"), QMessageBox::DestructiveRole);
    box.setDefaultButton(restore);
    // Neither Escape nor the close box answers: dropping the work takes 破棄.
    for (;;) {
        box.exec();
        if (box.clickedButton() == restore)
            return true;
        if (box.clickedButton() == discard)
            return false;
    }
}

void ReportDamaged(const std::string& path, const std::string& aside, QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(TMain::Caption),
                    aside.empty()
                        ? QStringLiteral("復元ファイル %1 は壊れているため読めません。ファイルはそのまま残しました。")
                              .arg(QString::fromStdString(path))
                        : QStringLiteral("復元ファイル %1 は壊れているため読めません。%2 として残しました。")
                              .arg(QString::fromStdString(path), QString::fromStdString(aside)),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("recoveryDamaged"));
    box.exec();
}

} // namespace

std::vector<Recovered> OfferRecoveries(RecoveryStore& store, IFileSystem& fs, QWidget* parent) {
    std::vector<Recovered> restored;
    for (Orphan& orphan : store.Orphans()) {
        std::optional<RecoveryState> state = orphan.Read(fs);
        if (!state) {
            const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
            const std::string aside = orphan.KeepAside(fs, now);
            ReportDamaged(orphan.Path(), aside, parent);
            continue;
        }
        if (!state->modified || !AskRestore(*state, parent)) {
            orphan.Remove(fs);
            continue;
        }
        restored.push_back(Recovered{std::move(*state), std::move(orphan)});
    }
    return restored;
}

} // namespace moriso
