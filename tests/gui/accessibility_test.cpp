// The real window as assistive technology sees it through QAccessible: the
// accessible tree walked from the window down, the outline's items with their
// names and states, and the events the outline sends as the user moves the
// selection, expands, collapses and reshapes the outline.

#include "gui_support.h"
#include "window_fixture.h"

#include "qt/accessibility.h"
#include "qt/panel.h"

#include <QAccessible>
#include <QAction>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace moriso {
namespace {

// One event as a screen reader would take it in: what it is and what it is about.
struct Told {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    int child;
    QAccessible::State state;   // the object's state when the event came
    QAccessible::State changed; // StateChanged: which states changed
};

std::vector<Told>* told = nullptr;

// What a screen reader's bridge does when it starts listening; the offscreen
// platform has no bridge of its own.
void PlatformAccessibility(bool on) {
    if (QPlatformAccessibility* accessibility =
            QGuiApplicationPrivate::platformIntegration()->accessibility())
        accessibility->setActive(on);
}

void Record(QAccessibleEvent* event) {
    if (!told)
        return;
    Told t{event->type(), QAccessible::NoRole, {}, event->child(), {}, {}};
    if (event->type() == QAccessible::StateChanged)
        t.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    if (event->type() != QAccessible::ObjectDestroyed)
        if (QAccessibleInterface* iface = event->accessibleInterface(); iface && iface->isValid()) {
            t.role = iface->role();
            t.name = iface->text(QAccessible::Name);
            t.state = iface->state();
        }
    told->push_back(t);
}

class AccessibilityTest : public gui::WindowTest {
protected:
    void SetUp() override {
        PlatformAccessibility(true);
        ASSERT_TRUE(QAccessible::isActive());
        QAccessible::installUpdateHandler(&Record);
        told = &events_;
        gui::WindowTest::SetUp();
    }
    void TearDown() override {
        gui::WindowTest::TearDown();
        told = nullptr;
        QAccessible::installUpdateHandler(nullptr);
        PlatformAccessibility(false);
    }

    QAccessibleInterface* outline() { return QAccessible::queryAccessibleInterface(&tree()); }

    void click(const char* button) {
        WindowTest::click(button);
        settle();
    }
    void type(const QString& text) {
        gui::TypeInto(focused(), text);
        settle();
    }
    void key(Qt::Key k) {
        QTest::keyClick(&tree(), k);
        settle();
    }
    // Until the view has caught up with the model, as it does before the next paint.
    void settle() {
        QCoreApplication::processEvents();
        tree().Sync();
    }

    // Three headings: 親 with its child 子 hidden under it, then 次; 親 selected.
    void buildParentChildNext() {
        type(QStringLiteral("親"));
        click("spAddNode");
        type(QStringLiteral("子"));
        click("spAddNode");
        type(QStringLiteral("次"));
        // A click on 子 commits 次; Level right puts 子 under 親, which opens; a
        // click on 親 and closing it leave 子 hidden under the collapsed 親.
        tree().Sync();
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().RowRect(1).center());
        settle();
        ASSERT_EQ(main().Doc().olTree.SelectedItem(), 2);
        click("spLevelDown");
        ASSERT_EQ(main().Doc().olTree.Items(2).Level(), 2);
        tree().Sync();
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().RowRect(0).center());
        main().Doc().olTree.Items(1).Collapse();
        settle();
        ASSERT_EQ(main().Doc().olTree.SelectedItem(), 1);
    }

    std::vector<Told> since(std::size_t mark) const {
        return {events_.begin() + static_cast<std::ptrdiff_t>(mark), events_.end()};
    }
    bool sent(std::size_t mark, const std::function<bool(const Told&)>& match) const {
        const std::vector<Told> after = since(mark);
        return std::any_of(after.begin(), after.end(), match);
    }

    std::vector<Told> events_;
};

struct Row {
    QString name;
    QString level;
    bool expandable, expanded, selected;
};
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name.toStdString() << " / " << r.level.toStdString() << " / expandable "
        << r.expandable << " expanded " << r.expanded << " selected " << r.selected;
}

std::vector<Row> Rows(QAccessibleInterface* tree) {
    std::vector<Row> rows;
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* item = tree->child(i);
        if (!item) {
            ADD_FAILURE() << "no item for row " << i;
            continue;
        }
        const QAccessible::State s = item->state();
        EXPECT_EQ(item->role(), QAccessible::TreeItem);
        EXPECT_EQ(tree->indexOfChild(item), i);
        EXPECT_EQ(item->parent(), tree);
        rows.push_back({item->text(QAccessible::Name), item->text(QAccessible::Description),
                        bool(s.expandable), bool(s.expanded), bool(s.selected)});
        if (s.expandable) {
            EXPECT_NE(bool(s.expanded), bool(s.collapsed)) << i;
        }
    }
    return rows;
}

MATCHER_P3(IsRow, name, level, states, "") {
    const auto [expandable, expanded, selected] = states;
    return arg.name == name && arg.level == QString::fromUtf8("レベル %1").arg(level) &&
           arg.expandable == expandable && arg.expanded == expanded && arg.selected == selected;
}

std::tuple<bool, bool, bool> St(bool expandable, bool expanded, bool selected) {
    return {expandable, expanded, selected};
}

void Walk(QAccessibleInterface* iface, int depth,
          std::vector<std::pair<QAccessible::Role, QString>>& out) {
    ASSERT_LT(depth, 40) << "the accessible tree has a cycle";
    out.emplace_back(iface->role(), iface->text(QAccessible::Name));
    // The outline's items are checked on their own; their number follows the document.
    if (iface->role() == QAccessible::Tree)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* child = iface->child(i)) {
            EXPECT_EQ(child->parent(), iface) << child->text(QAccessible::Name).toStdString();
            Walk(child, depth + 1, out);
        }
}

TEST_F(AccessibilityTest, EveryControlOfTheWindowIsNamedWithARoleThatSaysWhatItIs) {
    std::vector<std::pair<QAccessible::Role, QString>> found;
    Walk(QAccessible::queryAccessibleInterface(&window()), 0, found);
    const auto has = [&](QAccessible::Role role, const char* name) {
        return std::count(found.begin(), found.end(), std::pair(role, QString::fromUtf8(name))) ==
               1;
    };
    EXPECT_TRUE(has(QAccessible::Window, TMain::Caption));
    EXPECT_TRUE(has(QAccessible::ToolBar, AccessibleNames::ToolBar));
    EXPECT_TRUE(has(QAccessible::Pane, AccessibleNames::OutlinePane));
    EXPECT_TRUE(has(QAccessible::Pane, AccessibleNames::NotePane));
    EXPECT_TRUE(has(QAccessible::Tree, AccessibleNames::Outline));
    EXPECT_TRUE(has(QAccessible::EditableText, AccessibleNames::Note));
    EXPECT_TRUE(has(QAccessible::EditableText, AccessibleNames::DocumentName));
    for (const layout::ToolButton& button : layout::ToolBar)
        EXPECT_TRUE(has(QAccessible::Button, button.hint)) << button.name;
    EXPECT_TRUE(has(QAccessible::MenuBar, ""));
    // Nothing a user can act on goes unnamed.
    for (const auto& [role, name] : found) {
        if (role == QAccessible::Button || role == QAccessible::EditableText ||
            role == QAccessible::Tree || role == QAccessible::ToolBar ||
            role == QAccessible::Pane) {
            EXPECT_FALSE(name.trimmed().isEmpty()) << role;
        }
    }
    // The tool bar holds its buttons and the document's name.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&window().SpeedPanel());
    EXPECT_EQ(bar->childCount(), 13);
}

TEST_F(AccessibilityTest, TheOutlineIsATreeOfTheShownHeadingsWithTheirLevelsAndStates) {
    buildParentChildNext();
    QAccessibleInterface* items = outline();
    ASSERT_EQ(items->role(), QAccessible::Tree);
    // 子 is under the collapsed 親: not listed.
    EXPECT_THAT(Rows(items), ::testing::ElementsAre(IsRow(QStringLiteral("親"), 1, St(1, 0, 1)),
                                                    IsRow(QStringLiteral("次"), 1, St(0, 0, 0))));
    tree().setFocus(Qt::TabFocusReason);
    key(Qt::Key_Plus);
    EXPECT_THAT(Rows(items), ::testing::ElementsAre(IsRow(QStringLiteral("親"), 1, St(1, 1, 1)),
                                                    IsRow(QStringLiteral("子"), 2, St(0, 0, 0)),
                                                    IsRow(QStringLiteral("次"), 1, St(0, 0, 0))));
    key(Qt::Key_Down);
    EXPECT_THAT(Rows(items), ::testing::ElementsAre(IsRow(QStringLiteral("親"), 1, St(1, 1, 0)),
                                                    IsRow(QStringLiteral("子"), 2, St(0, 0, 1)),
                                                    IsRow(QStringLiteral("次"), 1, St(0, 0, 0))));
    // The keyboard move keeps the focus in the outline.
    EXPECT_TRUE(tree().hasFocus());
    // The focused heading is the selected one; the selection through the table interface.
    QAccessibleTableInterface* table = items->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 1);
    EXPECT_EQ(table->selectedRows(), QList<int>{1});
    ASSERT_EQ(table->selectedCells().size(), 1);
    EXPECT_EQ(table->selectedCells().front()->text(QAccessible::Name), QStringLiteral("子"));
    ASSERT_NE(items->focusChild(), nullptr);
    EXPECT_EQ(items->focusChild()->text(QAccessible::Name), QStringLiteral("子"));
    EXPECT_TRUE(items->focusChild()->state().focused);
    // The item's place on the screen is its caption's.
    EXPECT_TRUE(tree().viewport()->rect().contains(
        tree().viewport()->mapFromGlobal(items->child(1)->rect().center())));
    EXPECT_EQ(
        items->childAt(items->child(2)->rect().center().x(), items->child(2)->rect().center().y()),
        items->child(2));

    // Selecting a row through the table does what a click does: its note is shown.
    ASSERT_TRUE(table->selectRow(2));
    settle();
    EXPECT_EQ(main().Doc().olTree.SelectedItem(), 3);
    EXPECT_EQ(note().toPlainText().trimmed(), QStringLiteral("次"));
    // A new heading's caption is a space, read as what it is.
    click("spInsNode");
    EXPECT_EQ(items->child(2)->text(QAccessible::Name), QString::fromUtf8("（空の見出し）"));
}

TEST_F(AccessibilityTest, TheOutlineTellsOfMovesExpandCollapseCaptionsInsertsAndRemovals) {
    buildParentChildNext();
    const auto is = [](QAccessible::Event type, const char* name) {
        return [type, name = QString::fromUtf8(name)](const Told& t) {
            return t.type == type && t.role == QAccessible::TreeItem && t.name == name;
        };
    };

    note().setFocus(Qt::TabFocusReason);
    std::size_t mark = events_.size();
    tree().setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(sent(mark, is(QAccessible::Focus, "親")));

    mark = events_.size();
    key(Qt::Key_Plus);
    EXPECT_TRUE(sent(mark, [](const Told& t) {
        return t.type == QAccessible::StateChanged && t.name == QStringLiteral("親") &&
               t.changed.expanded && t.state.expanded;
    }));
    EXPECT_TRUE(sent(mark, [](const Told& t) {
        return t.type == QAccessible::TableModelChanged && t.role == QAccessible::Tree;
    }));

    mark = events_.size();
    key(Qt::Key_Down);
    EXPECT_TRUE(sent(mark, is(QAccessible::SelectionRemove, "親")));
    EXPECT_TRUE(sent(mark, [](const Told& t) {
        return t.type == QAccessible::Selection && t.name == QStringLiteral("子") &&
               t.state.selected;
    }));
    // The move loads 子's note and leaves the focus in the outline.
    EXPECT_TRUE(tree().hasFocus());
    note().setFocus(Qt::TabFocusReason);
    mark = events_.size();
    tree().setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(sent(mark, is(QAccessible::Focus, "子")));

    mark = events_.size();
    key(Qt::Key_Up);
    tree().setFocus(Qt::TabFocusReason);
    key(Qt::Key_Minus);
    EXPECT_TRUE(sent(mark, [](const Told& t) {
        return t.type == QAccessible::StateChanged && t.name == QStringLiteral("親") &&
               t.changed.collapsed && t.state.collapsed;
    }));
    EXPECT_EQ(outline()->childCount(), 2);

    // A caption changes when its note is committed; inserts and removals are told.
    mark = events_.size();
    click("spInsNode");
    EXPECT_TRUE(sent(mark, [](const Told& t) {
        return t.type == QAccessible::TableModelChanged && t.role == QAccessible::Tree;
    }));
    EXPECT_TRUE(sent(mark, is(QAccessible::ObjectCreated, "（空の見出し）")));
    type(QStringLiteral("新"));
    mark = events_.size();
    click("spLevelDown"); // refused: the first heading; its note is committed first
    EXPECT_TRUE(sent(mark, is(QAccessible::NameChanged, "新")));
    EXPECT_EQ(outline()->childCount(), 3);

    mark = events_.size();
    QTest::keyClick(&note(), Qt::Key_Delete, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(sent(mark, [](const Told& t) {
        return t.type == QAccessible::TableModelChanged && t.role == QAccessible::Tree;
    }));
}

TEST_F(AccessibilityTest, ARefusedCommandSaysWhyInANotificationBesidesTheBeep) {
    const std::size_t mark = events_.size();
    click("spLevelDown"); // the first heading has none above it
    StatusNotice& notice = window().Status();
    ASSERT_TRUE(notice.isVisible());
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(&notice);
    EXPECT_EQ(told->role(), QAccessible::Notification);
    EXPECT_THAT(told->text(QAccessible::Name).toStdString(),
                ::testing::HasSubstr("レベルを右へ移せません"));
    EXPECT_TRUE(sent(mark, [](const Told& t) {
        return t.type == QAccessible::ObjectShow && t.role == QAccessible::Notification;
    }));
    // Refused again: announced again, although the same words are showing.
    const std::size_t again = events_.size();
    click("spLevelDown");
    EXPECT_TRUE(sent(again, [](const Told& t) {
        return t.type == QAccessible::ObjectShow && t.role == QAccessible::Notification;
    }));
    // The focus stays where the user was typing, and typing on takes the notice away.
    EXPECT_TRUE(note().hasFocus());
    QTest::keyClick(&note(), Qt::Key_B);
    EXPECT_FALSE(notice.isVisible());
}

TEST_F(AccessibilityTest, TheHelpIsAWindowWhoseLinksAreFollowedByTabAndEnterAndEscapeClosesIt) {
    QtHelp help(QStringList{QStringLiteral(MORISO_SOURCE_DIR "/data")});
    help.SetHelpFile(TMain::HelpFileName);
    ASSERT_TRUE(help.HelpCommand(IHelp::HELP_CONTENTS, 0));
    HelpWindow& shown = *help.Window();
    ASSERT_TRUE(gui::Activate(shown));
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&shown);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), QString::fromUtf8(HelpWindow::Caption));

    QTextBrowser& browser = shown.Browser();
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(&browser);
    EXPECT_EQ(page->role(), QAccessible::Document);
    ASSERT_NE(page->textInterface(), nullptr);
    EXPECT_TRUE(page->textInterface()
                    ->text(0, page->textInterface()->characterCount())
                    .contains(QString::fromUtf8("上に挿入")));
    ASSERT_GT(page->childCount(), 10);
    QAccessibleInterface* first = page->child(0);
    EXPECT_EQ(first->role(), QAccessible::Link);
    ASSERT_NE(first->hyperlinkInterface(), nullptr);
    EXPECT_EQ(first->hyperlinkInterface()->anchorTarget(), QStringLiteral("#start"));
    EXPECT_EQ(page->textInterface()->text(first->hyperlinkInterface()->startIndex(),
                                          first->hyperlinkInterface()->endIndex()),
              first->text(QAccessible::Name));
    EXPECT_EQ(page->indexOfChild(page->child(3)), 3);

    // Tab onto the first link tells of it; Enter follows it.
    browser.setFocus(Qt::OtherFocusReason);
    std::size_t mark = events_.size();
    QTest::keyClick(&browser, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sent(mark, [&](const Told& t) {
        return t.type == QAccessible::Focus && t.role == QAccessible::Link &&
               t.name == first->text(QAccessible::Name);
    }));
    ASSERT_NE(page->focusChild(), nullptr);
    EXPECT_EQ(page->focusChild()->text(QAccessible::Name), first->text(QAccessible::Name));
    mark = events_.size();
    QTest::keyClick(&browser, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sent(mark, [](const Told& t) { return t.type == QAccessible::TextCaretMoved; }));
    EXPECT_GT(browser.verticalScrollBar()->value(), 0) << "the topic the link leads to is shown";
    // The link's action does the same.
    browser.verticalScrollBar()->setValue(0);
    ASSERT_NE(page->child(1)->actionInterface(), nullptr);
    page->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_GT(browser.verticalScrollBar()->value(), 0);

    QTest::keyClick(&browser, Qt::Key_Escape);
    EXPECT_FALSE(shown.isVisible());
}

TEST_F(AccessibilityTest, TheAboutBoxIsReadInTheOrderItIsShown) {
    window().About().Show();
    AboutBoxDialog& box = *window().About().Box();
    QAccessibleInterface* panel =
        QAccessible::queryAccessibleInterface(box.findChild<QWidget*>(QStringLiteral("Panel1")));
    ASSERT_NE(panel, nullptr);
    QStringList read;
    QList<QPoint> places;
    for (int i = 0; i < panel->childCount(); ++i) {
        QAccessibleInterface* child = panel->child(i);
        if (child->text(QAccessible::Name).isEmpty())
            continue; // the icon
        read << child->text(QAccessible::Name);
        places << box.mapFromGlobal(child->rect().topLeft());
    }
    EXPECT_EQ(read, (QStringList{QString::fromUtf8("【Moriso倶楽部】"),
                                 QString::fromUtf8("アプリケーション Ver.2.0"),
                                 QString::fromUtf8("見出しとノートのアウトライン・ノート帳"),
                                 QStringLiteral("Copyright (c) 2026"),
                                 QStringLiteral("The Moriso developers"),
                                 QString::fromUtf8("MIT ライセンスのもとで配布しています。")}));
    // Row by row, left to right, as shown.
    for (int i = 1; i < places.size(); ++i) {
        EXPECT_TRUE(places[i - 1].y() < places[i].y() ||
                    (places[i - 1].y() == places[i].y() && places[i - 1].x() < places[i].x()))
            << read[i].toStdString();
    }
    // The OK button comes after the panel.
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&box);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->indexOfChild(panel), 0);
    EXPECT_EQ(dialog->child(1)->text(QAccessible::Name), QStringLiteral("OK"));
}

TEST_F(AccessibilityTest, ThePaneEdgeMovesWithTheArrowKeysAndEscapePutsItBack) {
    QAction* command = window().MenuAction(QStringLiteral("mnPaneEdge"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), QString::fromUtf8("区切りの移動(&M)"));
    const int before = window().OutlineWidth();
    note().setFocus();
    gui::TypeInto(&note(), QStringLiteral("x"));
    const QString typed = note().toPlainText();

    command->trigger();
    EXPECT_TRUE(window().Status().isVisible());
    EXPECT_TRUE(window().Status().text().contains(QString::number(before)));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int width;
    } steps[] = {{Qt::Key_Right, {}, before + QtOutlinePanel::EdgeStep},
                 {Qt::Key_Right, Qt::ControlModifier, before + QtOutlinePanel::EdgeStep + 1},
                 {Qt::Key_Left, {}, before + 1},
                 {Qt::Key_Left, Qt::ControlModifier, before}};
    for (const auto& step : steps) {
        QTest::keyClick(&note(), step.key, step.modifiers);
        EXPECT_EQ(window().OutlineWidth(), step.width);
        EXPECT_EQ(window().OutlinePanel().width(), step.width);
    }
    EXPECT_TRUE(window().Status().text().contains(QString::number(before)));
    // The pointer passing over the panel leaves the edge to the keys.
    QTest::mouseMove(window().windowHandle(),
                     window().OutlinePanel().mapTo(&window(), QPoint(50, 2)));
    EXPECT_EQ(window().OutlineWidth(), before);
    QTest::keyClick(&note(), Qt::Key_Right);
    QTest::keyClick(&note(), Qt::Key_Escape);
    EXPECT_EQ(window().OutlineWidth(), before) << "Escape puts the edge back";
    EXPECT_FALSE(window().Status().isVisible());
    EXPECT_EQ(note().toPlainText(), typed) << "the keys moved the edge, not the caret's text";

    // Enter keeps the width; the drag's limits hold.
    command->trigger();
    for (int i = 0; i < 100; ++i)
        QTest::keyClick(&note(), Qt::Key_Right);
    const int widest = window().OutlineWidth();
    EXPECT_LT(widest, window().frameGeometry().width() - 20);
    EXPECT_GT(widest, window().frameGeometry().width() - 20 - QtOutlinePanel::EdgeStep - 1);
    QTest::keyClick(&note(), Qt::Key_Return);
    EXPECT_EQ(window().OutlineWidth(), widest);
    // Afterwards the keys are the note's again, and the pointer's moves are idle moves.
    QTest::keyClick(&note(), Qt::Key_Left);
    EXPECT_EQ(window().OutlineWidth(), widest);
    QTest::mouseMove(window().windowHandle(),
                     window().OutlinePanel().mapTo(&window(), QPoint(50, 2)));
    EXPECT_EQ(window().OutlineWidth(), widest);

    // Any other key ends it, and does what it does.
    command->trigger();
    QTest::keyClick(&note(), Qt::Key_Left);
    QTest::keyClick(&note(), Qt::Key_A);
    EXPECT_FALSE(window().Status().isVisible());
    EXPECT_EQ(window().OutlineWidth(), widest - QtOutlinePanel::EdgeStep);
}

} // namespace
} // namespace moriso
