#pragma once
// The user's settings through QSettings, in Moriso's own folder
// ($XDG_CONFIG_HOME/moriso, by default ~/.config/moriso): moriso.conf for the
// program, and the state Qt's own file dialog keeps (QtProject.conf), which Qt
// would otherwise put straight into ~/.config.

#include "platform/settings.h"

#include <QSettings>
#include <QString>

#include <memory>

namespace moriso {

// $XDG_CONFIG_HOME/moriso when the variable holds an absolute path, else
// ~/.config/moriso.
QString ConfigFolder();

// Points every QSettings of the user's scope at ConfigFolder(). Must run before
// the first file dialog.
void UseConfigFolder();

class QtSettings : public ISettings {
public:
    // Opens ConfigFolder()/moriso.conf. A file that cannot be read as settings
    // is left as it is and the settings of this run are kept in memory.
    QtSettings();
    ~QtSettings() override;

    std::optional<std::string> Value(const std::string& key) const override;
    void SetValue(const std::string& key, const std::string& value) override;
    void Remove(const std::string& key) override;
    std::vector<std::string> ChildKeys(const std::string& group) const override;

    // Writes what changed to the file. False when it could not be written.
    bool Sync();
    // What is wrong with the settings file, in Japanese; empty while nothing is.
    QString Problem() const { return problem_; }
    QString FileName() const;

private:
    std::unique_ptr<QSettings> settings_;
    MemorySettings fallback_;
    QString problem_;
};

} // namespace moriso
