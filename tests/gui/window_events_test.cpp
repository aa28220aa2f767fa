// The binding contract of the two windows: the same events, driven through the
// real Qt window (its widgets, mouse and keys) and through the in-memory window
// of the other tests, reach the same handlers in the same order, and each menu
// item and tool-bar button reaches what the binding table names for it.

#include "qt/main_window.h"

#include "gui_support.h"
#include "qt/application.h"
#include "qt/outline_view.h"
#include "qt/panel.h"
#include "support/memory_app.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace moriso {
namespace {

using bindings::Event;

std::string Describe(const bindings::Binding& binding) {
    static constexpr const char* Events[] = {"Create",    "Destroy",   "Click",
                                             "Enter",     "Selecting", "CloseQuery",
                                             "MouseDown", "MouseMove", "MouseUp",
                                             "Change",    "Select",    "Idle",
                                             "KeyMove",   "Leave",     "Drop"};
    return std::string(binding.source) + "." + Events[static_cast<int>(binding.event)];
}

using Trace = std::vector<std::string>;

class WindowEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<MainWindow>(Application::Instance()->Failures(), SystemFileSystem());
        window_->ShowFirst();
        ASSERT_TRUE(gui::Activate(*window_));
        window_->Tree().Sync();
        // The editor's safe points follow the widget's own timing (caret moves,
        // pauses), which the in-memory window has no counterpart of.
        window_->Events().onReach = [this](const bindings::Binding& b) {
            if (b.event != Event::Idle)
                qtTrace_.push_back(Describe(b));
        };
        memory_.events.onReach = [this](const bindings::Binding& b) {
            memoryTrace_.push_back(Describe(b));
        };
    }
    // The traces go before the windows do.
    void TearDown() override {
        window_->Events().onReach = nullptr;
        memory_.events.onReach = nullptr;
        window_.reset();
    }

    // One user action in each window; what it reached in each, as one trace.
    struct Step {
        std::string what;
        std::function<void(MainWindow&)> qt;
        std::function<void(MemoryApp&)> memory;
    };
    std::pair<Trace, Trace> Drive(const Step& step) {
        qtTrace_.clear();
        memoryTrace_.clear();
        step.qt(*window_);
        step.memory(memory_);
        return {qtTrace_, memoryTrace_};
    }

    static Step Chosen(const char* name) {
        const QString qname = QString::fromUtf8(name);
        return {name,
                [qname](MainWindow& w) {
                    if (QToolButton* button = w.ToolButton(qname))
                        QTest::mouseClick(button, Qt::LeftButton);
                    else
                        w.MenuAction(qname)->trigger();
                },
                [name](MemoryApp& app) { app.events.Click(name); }};
    }
    // Chosen, in a window whose document has changes: the save question comes up
    // and is answered Cancel (the in-memory window's question answers Cancel
    // when told nothing).
    static Step Questioned(const char* name) {
        Step step = Chosen(name);
        step.qt = [qt = step.qt](MainWindow& w) {
            const auto answered = gui::AnswerNextModal<QMessageBox>([](QMessageBox& box) {
                box.button(QMessageBox::Cancel) ? box.button(QMessageBox::Cancel)->click()
                                                : box.reject();
            });
            qt(w);
            EXPECT_TRUE(*answered);
        };
        return step;
    }
    // Chosen, with the file dialog it opens cancelled (as the in-memory dialogs
    // do when told nothing).
    static Step DialogCancelled(const char* name) {
        Step step = Chosen(name);
        step.qt = [qt = step.qt](MainWindow& w) {
            const auto answered =
                gui::AnswerNextModal<QFileDialog>([](QFileDialog& d) { d.reject(); });
            qt(w);
            EXPECT_TRUE(*answered);
        };
        return step;
    }
    static Step ClickRow(int row) {
        return {"click on row " + std::to_string(row),
                [row](MainWindow& w) {
                    w.Tree().Sync();
                    const QPoint at = w.Tree().RowRect(row).center();
                    QTest::mousePress(w.Tree().viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseRelease(w.Tree().viewport(), Qt::LeftButton, {}, at);
                },
                [row](MemoryApp& app) { app.ClickRow(row); }};
    }
    static Step TabIntoTheOutline() {
        return {"Tab into the outline",
                [](MainWindow& w) { w.Tree().setFocus(Qt::TabFocusReason); },
                [](MemoryApp& app) {
                    app.Run([&] { app.focus.SetFocus(MemoryFocus::Control::Tree); });
                }};
    }
    static Step DownInTheOutline() {
        return {"Down in the focused outline",
                [](MainWindow& w) { QTest::keyClick(&w.Tree(), Qt::Key_Down); },
                [](MemoryApp& app) { app.TreeKey(TOutline::Key::Down); }};
    }
    static Step Type(const char* text) {
        return {std::string("type ") + text,
                [text](MainWindow& w) {
                    w.NoteEdit().setFocus(Qt::MouseFocusReason);
                    gui::TypeInto(&w.NoteEdit(), QString::fromUtf8(text));
                },
                [text](MemoryApp& app) { app.TypeNote(text); }};
    }

    std::unique_ptr<MainWindow> window_;
    MemoryApp memory_;
    Trace qtTrace_;
    Trace memoryTrace_;
};

TEST_F(WindowEventsTest, TheSameEventsReachTheSameHandlersInBothWindows) {
    const std::vector<Step> steps = {
        Type("one\ntwo"),
        Chosen("spInsNode"),
        Chosen("mnAddNode"),
        ClickRow(0),
        // Paste while the outline keeps the focus: the key that moves the selection
        // first commits as the enter would.
        TabIntoTheOutline(),
        Chosen("mnPaste"),
        DownInTheOutline(),
        Chosen("mnCopy"),
        Chosen("spCut"),
        Chosen("mnPaste"),
        Type("three"),
        Chosen("spSplit"),
        Chosen("mnLevelDown"),
        ClickRow(2),
        Chosen("spLevelDown"),
        Chosen("mnLevelUp"),
        Chosen("mnMoveUp"),
        Chosen("mnMoveDown"),
        Chosen("mnDel"),
        Chosen("spAddNode"),
        Chosen("mnInsNode"),
        Chosen("spCopy"),
        Chosen("mnCut"),
        Chosen("spPaste"),
        Chosen("mnSplit"),
        Questioned("mnNew"),
        Questioned("spOpen"),
        DialogCancelled("mnSave"),
        DialogCancelled("mnSaveAs"),
        // Help, and the About box shown and closed with its button.
        Chosen("spHelp"),
        Chosen("KH1"),
        Chosen("K1"),
        {"the About box's OK",
         [](MainWindow& w) { QTest::mouseClick(&w.About().Box()->OKButton(), Qt::LeftButton); },
         [](MemoryApp& app) { app.events.AboutOkClick(app.aboutBox); }},
        {"the pointer over pnOutline's right edge",
         [](MainWindow& w) {
             BevelPanel& panel = w.OutlinePanel();
             const QPoint at(panel.width() - 2, panel.height() / 2);
             QTest::mousePress(&panel, Qt::LeftButton, {}, at);
             QTest::mouseMove(&panel, at + QPoint(20, 0));
             QTest::mouseRelease(&panel, Qt::LeftButton, {}, at + QPoint(20, 0));
         },
         [](MemoryApp& app) {
             app.events.PanelMouseDown(bindings::PointerButton::Left, 199);
             app.events.PanelMouseMove(219);
             app.events.PanelMouseUp(bindings::PointerButton::Left, 219);
         }},
    };
    for (const Step& step : steps) {
        const auto [qt, memory] = Drive(step);
        EXPECT_EQ(qt, memory) << step.what;
        if (step.what == "Down in the focused outline") {
            EXPECT_EQ(qt, (Trace{"olTree.Selecting", "olTree.KeyMove"}));
        }
    }
    EXPECT_EQ(window_->Main().Doc().olTree.ItemCount(), memory_.main.Doc().olTree.ItemCount());
    EXPECT_TRUE(memory_.failures.shown.empty());
}

TEST_F(WindowEventsTest, EachCommandReachesTheHandlerTheTableNames) {
    for (const char* name :
         {"spInsNode", "mnAddNode", "mnCopy", "spSplit", "mnDel", "spNew", "K1"}) {
        const bindings::Binding& binding = *bindings::Find(name, Event::Click);
        // New asks about the changes the commands before it made.
        const auto [qt, memory] =
            Drive(std::string_view(name) == "spNew" ? Questioned(name) : Chosen(name));
        ASSERT_FALSE(qt.empty() && bindings::IsBound(binding)) << name;
        if (bindings::IsBound(binding))
            EXPECT_EQ(qt.front(), Describe(binding)) << name;
        else
            EXPECT_TRUE(qt.empty()) << name;
        EXPECT_EQ(qt, memory) << name;
    }
}

TEST_F(WindowEventsTest, AddTextCancelledReachesOnlyItsHandler) {
    auto answered = gui::AnswerNextModal<QFileDialog>([](QFileDialog& d) { d.reject(); });
    const auto [qt, memory] = Drive(Chosen("mnAdd"));
    EXPECT_TRUE(*answered);
    EXPECT_EQ(qt, Trace{"mnAdd.Click"});
    EXPECT_EQ(qt, memory);
}

TEST_F(WindowEventsTest, EveryWayOfClosingRunsTheCloseQueryThatLetsTheWindowClose) {
    // Exit, the close box (a close event from the window system) and Close itself.
    const auto [exitQt, exitMemory] = Drive(Chosen("spExit"));
    EXPECT_EQ(exitQt, (Trace{"spExit.Click", "Main.CloseQuery"}));
    EXPECT_EQ(exitQt, exitMemory);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(memory_.window.closed);

    ASSERT_TRUE(gui::Activate(*window_));
    memory_.window.closed = false;
    qtTrace_.clear();
    memoryTrace_.clear();
    QCloseEvent closeBox;
    QApplication::sendEvent(window_.get(), &closeBox);
    memory_.window.Close();
    EXPECT_TRUE(closeBox.isAccepted());
    EXPECT_TRUE(memory_.window.closed);
    EXPECT_EQ(qtTrace_, Trace{"Main.CloseQuery"});
    EXPECT_EQ(qtTrace_, memoryTrace_);
}

TEST_F(WindowEventsTest, ShuttingDownRunsFormDestroyInBothWindows) {
    window_->Shutdown();
    Trace memoryTrace;
    {
        MemoryApp memory;
        memory.events.onReach = [&](const bindings::Binding& b) {
            memoryTrace.push_back(Describe(b));
        };
    }
    EXPECT_EQ(qtTrace_, Trace{"Main.Destroy"});
    EXPECT_EQ(qtTrace_, memoryTrace);
    EXPECT_EQ(window_->Main().Doc().NoteStore, nullptr);
}

} // namespace
} // namespace moriso
