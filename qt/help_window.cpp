#include "qt/help_window.h"

#include "qt/accessibility.h"
#include "qt/child.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace moriso {

namespace {

QString ListOfPlaces(const QStringList& paths) {
    QString items;
    for (const QString& path : paths)
        items += QStringLiteral("<li><tt>%1</tt></li>").arg(QDir::toNativeSeparators(path).toHtmlEscaped());
    return QStringLiteral("<ul>%1</ul>").arg(items);
}

} // namespace

QStringList HelpFolders() {
    const QString exe = QCoreApplication::applicationDirPath();
    return {exe, QDir::cleanPath(exe + QStringLiteral("/../share/moriso")), QDir::currentPath()};
}

QString FindHelpFile(const QString& name, const QStringList& folders, QStringList& looked) {
    looked.clear();
    QStringList candidates;
    if (name.contains(QLatin1Char('/'))) {
        candidates.append(name);
    }
    else {
        for (const QString& folder : folders)
            candidates.append(QDir(folder).filePath(name));
    }
    for (const QString& candidate : candidates) {
        QString path = QFileInfo(candidate).absoluteFilePath();
        looked.append(path);
        // Whatever holds the name is the help file; one that is no readable file
        // is reported as such rather than passed over for one further down.
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window) {
    // A window of its own for a screen reader, whose page offers its links; set
    // first, as the first accessibility event fixes the interface.
    InstallAccessibleFactory();
    SetAccessibleRole(*this, QAccessible::Window);
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QString::fromUtf8(Caption));
    // The help beside the main window must not keep the program running once the
    // main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(620, 480);

    auto* contents = MakeChild<QPushButton>(this);
    contents->setText(QString::fromUtf8("目次(&C)"));
    contents->setObjectName(QStringLiteral("ContentsButton"));
    contents->setAutoDefault(false);
    browser_ = MakeChild<QTextBrowser>(this);
    SetAccessibleHypertext(*browser_);
    browser_->setAccessibleName(QString::fromUtf8("ヘルプの本文"));
    browser_->setObjectName(QStringLiteral("HelpText"));
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    QFont text = browser_->font();
    text.setPixelSize(14);
    browser_->setFont(text);
    connect(contents, &QPushButton::clicked, this, [this] { ShowTop(); });
    // Escape closes the help, as it does a dialog beside the main window.
    auto* escape = MakeChild<QShortcut>(this);
    escape->setKey(QKeySequence(Qt::Key_Escape));
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { close(); });

    auto* layout = MakeChild<QVBoxLayout>(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(contents, 0, Qt::AlignLeft);
    layout->addWidget(browser_, 1);
}

void HelpWindow::ShowContents(const QString& name, const QStringList& folders) {
    QStringList looked;
    const QString path = FindHelpFile(name, folders, looked);
    const QString shownName = QStringLiteral("「%1」").arg(name.toHtmlEscaped());
    if (path.isEmpty()) {
        ShowProblem(QString::fromUtf8("ヘルプファイルが見つかりません"),
                    QString::fromUtf8("<p>ヘルプファイル%1が見つかりませんでした。次の場所を探しました。</p>%2"
                                      "<p>Moriso を入れ直すか、このファイルを上のどこかに置いて"
                                      "から、もう一度ヘルプを開いてください。</p>")
                        .arg(shownName, ListOfPlaces(looked)));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowProblem(QString::fromUtf8("ヘルプファイルを読み込めません"),
                    QString::fromUtf8("<p>ヘルプファイル%1を開けませんでした。</p>%2"
                                      "<p>理由: %3</p><p>ファイルの読み取り権限を確かめてください。</p>")
                        .arg(shownName, ListOfPlaces({path}), file.errorString().toHtmlEscaped()));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ShowProblem(QString::fromUtf8("ヘルプファイルを読み込めません"),
                    QString::fromUtf8("<p>ヘルプファイル%1を読み込む途中で失敗しました。</p>%2"
                                      "<p>理由: %3</p>")
                        .arg(shownName, ListOfPlaces({path}), file.errorString().toHtmlEscaped()));
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString html = utf8.decode(bytes);
    if (utf8.hasError()) {
        ShowProblem(QString::fromUtf8("ヘルプファイルを読み込めません"),
                    QString::fromUtf8("<p>ヘルプファイル%1は UTF-8 の HTML ではないため、表示"
                                      "できません。</p>%2<p>Moriso に付いてきたファイルに置き換えて"
                                      "ください。</p>")
                        .arg(shownName, ListOfPlaces({path})));
        return;
    }
    browser_->setHtml(html);
    ShowTop();
}

void HelpWindow::ShowTop() {
    browser_->verticalScrollBar()->setValue(browser_->verticalScrollBar()->minimum());
    browser_->horizontalScrollBar()->setValue(browser_->horizontalScrollBar()->minimum());
}

void HelpWindow::ShowProblem(const QString& title, const QString& detailHtml) {
    browser_->setHtml(QStringLiteral("<h2>%1</h2>%2").arg(title.toHtmlEscaped(), detailHtml));
}

namespace {
// The title bar, menu bar and tool bar of the main window, with room to spare.
constexpr int MainBarsHeight = 100;
} // namespace

void HelpWindow::PlaceBeside(const QWidget& main) {
    const QScreen* screen = main.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect beside = main.frameGeometry();
    const QSize size = frameGeometry().size().expandedTo(this->size());
    QPoint at(beside.right() + 1, beside.top());
    if (at.x() + size.width() > area.right() + 1)
        at.setX(beside.left() - size.width());
    if (at.x() < area.left()) {
        // No room on either side: over the main window, but below its menus and
        // tool bar, so that they stay usable.
        at = QPoint(area.right() + 1 - size.width(), beside.top() + MainBarsHeight);
    }
    at.setX(std::max(area.left(), at.x()));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    move(at);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QtHelp::QtHelp(std::optional<QStringList> folders) : folders_(std::move(folders)) {}

QtHelp::~QtHelp() = default;

bool QtHelp::HelpCommand(std::uint16_t command, std::uint32_t) {
    if (file_.empty())
        return false;
    if (command == HELP_QUIT) {
        if (window_)
            window_->close();
        return true;
    }
    if (command != HELP_CONTENTS)
        return false;
    if (!folders_)
        folders_ = HelpFolders();
    if (!window_)
        window_ = std::make_unique<HelpWindow>();
    window_->ShowContents(QString::fromStdString(file_), *folders_);
    // The first showing stands beside the window that asked for help, never
    // over its menus; later ones keep the place the user left it in.
    if (!placed_) {
        if (const QWidget* main = QApplication::activeWindow(); main && main != window_.get()) {
            window_->PlaceBeside(*main);
            placed_ = true;
        }
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    return true;
}

} // namespace moriso
