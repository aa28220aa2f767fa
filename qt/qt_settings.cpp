/*
 * Keeps the program's settings in one ini file through QSettings. If that file cannot be read at
 * the start, settings_ is released and the accessors use fallback_ instead, while Sync() returns
 * false. Values travel as byte arrays, keys as UTF-8 text. problem_ holds the message for the
 * first trouble met.
 */
#include "qt/qt_settings.h"

#include <QDir>
#include <QFileInfo>

namespace moriso {

// An unset or relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
QString ConfigFolder() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(config))
        return config + QStringLiteral("/moriso");
    return QDir::homePath() + QStringLiteral("/.config/moriso");
}

// setPath() affects only QSettings objects created later, so this must run before them.
void UseConfigFolder() {
    const QString folder = ConfigFolder();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QtSettings::QtSettings() {
    const QString file = ConfigFolder() + QStringLiteral("/moriso.conf");
    settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (settings_->status() != QSettings::NoError) {
        problem_ = QStringLiteral("設定ファイル %1 を読めません。今回の設定は保存されません").arg(file);
        settings_.reset();
    } else if (!settings_->isWritable()) {
        // settings_ is kept here: stored values can still be read.
        problem_ = QStringLiteral("設定ファイル %1 に書き込めません。今回の設定は保存されません").arg(file);
    }
}

QtSettings::~QtSettings() {
    Sync();
}

QString QtSettings::FileName() const {
    return ConfigFolder() + QStringLiteral("/moriso.conf");
}

std::optional<std::string> QtSettings::Value(const std::string& key) const {
    if (!settings_)
        return fallback_.Value(key);
    const QVariant value = settings_->value(QString::fromStdString(key));
    if (!value.isValid())
        return std::nullopt;
    return value.toByteArray().toStdString();
}

void QtSettings::SetValue(const std::string& key, const std::string& value) {
    if (!settings_) {
        fallback_.SetValue(key, value);
        return;
    }
    // A byte array keeps bytes that are no UTF-8, which a QString would replace.
    settings_->setValue(QString::fromStdString(key), QByteArray::fromStdString(value));
}

void QtSettings::Remove(const std::string& key) {
    if (!settings_) {
        fallback_.Remove(key);
        return;
    }
    // QSettings also removes the keys below this one: "a" takes "a/b" with it.
    settings_->remove(QString::fromStdString(key));
}

std::vector<std::string> QtSettings::ChildKeys(const std::string& group) const {
    if (!settings_)
        return fallback_.ChildKeys(group);
    settings_->beginGroup(QString::fromStdString(group));
    QStringList names = settings_->childKeys() + settings_->childGroups();
    settings_->endGroup();
    // A name can be both key and group: "g/a" and "g/a/b" both yield "a".
    names.removeDuplicates();
    std::vector<std::string> keys;
    for (const QString& name : names)
        keys.push_back(name.toStdString());
    return keys;
}

bool QtSettings::Sync() {
    if (!settings_)
        return false;
    // The folder is the user's alone, as the recovery files' is.
    QDir().mkpath(ConfigFolder());
    // Done before sync() so that the file is written into a folder already closed to others.
    QFile::setPermissions(ConfigFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    settings_->sync();
    if (settings_->status() == QSettings::NoError)
        return true;
    if (problem_.isEmpty())
        problem_ = QStringLiteral("設定ファイル %1 に書き込めません。今回の設定は保存されません")
                       .arg(FileName());
    return false;
}

} // namespace moriso
