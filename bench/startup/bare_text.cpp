// The floor for a window that shows what Moriso's window shows at start-up in
// text: a main window of the same size with the same menu captions in the menu
// bar and one label in each of the program's two Japanese fonts, so that the
// font configuration, the font database, both fonts and the menu bar are loaded
// as Moriso must load them, and nothing of the program itself is.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(762, 311);
    for (const char* caption : {"ファイル(&F)", "編集(&E)", "表示(&V)", "ヘルプ(&H)"})
        window.menuBar()->addMenu(QString::fromUtf8(caption));
    auto* client = new QWidget(&window);
    auto* column = new QVBoxLayout(client);
    QFont gothic(QStringLiteral("IPAGothic"));
    gothic.setPixelSize(13);
    QFont mincho(QStringLiteral("IPAMincho"));
    mincho.setPixelSize(12);
    auto* path = new QLabel(QStringLiteral("NewFile"), client);
    path->setFont(gothic);
    auto* note = new QLabel(QString::fromUtf8("見出しと本文"), client);
    note->setFont(mincho);
    column->addWidget(path);
    column->addWidget(note);
    window.setCentralWidget(client);
    window.show();
    return app.exec();
}
