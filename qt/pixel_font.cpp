#include "qt/pixel_font.h"

#include <QFontDatabase>
#include <QStringList>

#include <map>
#include <mutex>
#include <string>

namespace moriso {

QString InstalledFamily(const char* family) {
    static std::mutex lock;
    static std::map<std::string, QString, std::less<>> known;
    const std::lock_guard<std::mutex> held(lock);
    if (const auto found = known.find(family); found != known.end())
        return found->second;
    QString name = QString::fromUtf8(family);
    // The list of installed families, not hasFamily: that first resolves the
    // name as an alias through the font configuration, which costs as much as
    // matching a font.
    if (!QFontDatabase::families().contains(name, Qt::CaseInsensitive)) {
        const QStringList substitutes = QFont::substitutes(name);
        if (!substitutes.isEmpty())
            name = substitutes.front();
    }
    known.emplace(family, name);
    return name;
}

} // namespace moriso
