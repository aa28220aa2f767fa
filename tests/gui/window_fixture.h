#pragma once
// The main window shown, active and with an empty clipboard, as the window tests
// start; the window goes, and the clipboard is emptied again, after each test.

#include "gui_support.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/outline_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace moriso::gui {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        window_ = std::make_unique<MainWindow>(Application::Instance()->Failures(), SystemFileSystem());
        window_->ShowFirst();
        ASSERT_TRUE(Activate(*window_));
        tree().Sync();
    }
    void TearDown() override {
        window_.reset();
        QGuiApplication::clipboard()->clear();
    }

    MainWindow& window() { return *window_; }
    TMain& main() { return window_->Main(); }
    QPlainTextEdit& note() { return window_->NoteEdit(); }
    QPlainTextEdit& path() { return window_->PathEdit(); }
    OutlineView& tree() { return window_->Tree(); }
    QWidget* focused() { return QApplication::focusWidget(); }
    // A click on the tool bar's button with this hint.
    void click(const char* button) {
        QToolButton* b = window().ToolButton(QString::fromUtf8(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    std::unique_ptr<MainWindow> window_;
};

} // namespace moriso::gui
