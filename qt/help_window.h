#pragma once
// The program's own help viewer: a window beside the main window, never modal,
// that shows the help file (HTML read by Qt's rich-text parser) at its contents
// topic, and the help commands over it. A help file that cannot be found or read
// is reported in the help window itself; the program goes on.

#include "platform/interfaces.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QTextBrowser;

namespace moriso {

// Where a bare help file name is looked for, in this order: the executable's
// folder, ../share/moriso beside it (where an installation puts the program's
// data), the current folder.
QStringList HelpFolders();

// The first place that holds `name`: a name with a folder part is taken as it
// is, a bare name is looked for in each of `folders`. `looked` receives every
// path tried. Empty when none holds it.
QString FindHelpFile(const QString& name, const QStringList& folders, QStringList& looked);

class HelpWindow : public QWidget {
public:
    static constexpr const char* Caption = "【Moriso倶楽部】ヘルプ";
    // The anchor of the contents topic, with which the file begins: the contents
    // topic is the top of the file.
    static constexpr const char* ContentsAnchor = "contents";

    HelpWindow();
    // Reads the file anew and shows its contents topic, or what went wrong.
    void ShowContents(const QString& name, const QStringList& folders);
    QTextBrowser& Browser() const { return *browser_; }
    // Moves the window beside `main` (to its right, else its left, else over it),
    // wholly on the screen `main` is on.
    void PlaceBeside(const QWidget& main);

protected:
    // Escape closes the window, as the close box does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowTop();
    void ShowProblem(const QString& title, const QString& detailHtml);

    QTextBrowser* browser_ = nullptr;
};

// The help commands over the help window, which is built at the first contents
// command. With no help file named they do nothing and return false.
class QtHelp : public IHelp {
public:
    // `folders`: where a bare name is looked for; HelpFolders() when absent.
    explicit QtHelp(std::optional<QStringList> folders = std::nullopt);
    ~QtHelp() override;

    void SetHelpFile(const std::string& fileName) override { file_ = fileName; }
    std::string HelpFile() const override { return file_; }
    // HELP_CONTENTS shows the window with the contents topic in front; HELP_QUIT
    // closes it. Both are taken (true); other commands are not.
    bool HelpCommand(std::uint16_t command, std::uint32_t data) override;

    // nullptr until the first contents command.
    HelpWindow* Window() const { return window_.get(); }

private:
    std::string file_;
    std::optional<QStringList> folders_;
    std::unique_ptr<HelpWindow> window_;
    bool placed_ = false;
};

} // namespace moriso
