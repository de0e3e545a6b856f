// The hidden text box: it keeps the exact text and selects by the voice's UTF-16 positions,
// CR LF pairs included; its editor takes the text only when the box is shown.

#include "app/MainTextBox.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using vd::app::MainTextBox;

TEST(MainTextBox, SelectsTheVoicesPositionsWhetherShownThenOrLater) {
    const QString text = QStringLiteral("first\r\nsecond line\r\n\r\nПривет мир\nlast word");
    // Each word as the voice reports it, and as the editor shows it (a CR LF pair is one
    // paragraph break there, shown as U+2029 in a selection).
    const struct {
        QString word;
        QString shown;
    } words[] = {
        {QStringLiteral("first"), QStringLiteral("first")},
        {QStringLiteral("second"), QStringLiteral("second")},
        {QStringLiteral("line\r\n\r\nПривет"), QStringLiteral("line\u2029\u2029Привет")},
        {QStringLiteral("мир"), QStringLiteral("мир")},
        {QStringLiteral("word"), QStringLiteral("word")},
    };
    MainTextBox box;
    box.setText(text);
    // Hidden, the editor holds nothing: a long text costs no layout.
    EXPECT_TRUE(box.document()->isEmpty());
    for (const auto& w : words) {
        const int at = int(text.indexOf(w.word));
        box.setSelection(at, int(w.word.size()));
        EXPECT_EQ(box.selectedText(), w.word);
    }
    // Shown later: the text and the last selection appear.
    box.show();
    EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("word"));
    for (const auto& w : words) {
        box.setSelection(int(text.indexOf(w.word)), int(w.word.size()));
        EXPECT_EQ(box.textCursor().selectedText(), w.shown);
    }
    // A new text while shown goes straight in; hidden again, the next one waits.
    box.setText(QStringLiteral("new\r\ntext"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("new\ntext"));
    box.hide();
    box.setText(QStringLiteral("later"));
    EXPECT_TRUE(box.document()->isEmpty());
    box.setSelection(1, 3);
    box.show();
    EXPECT_EQ(box.toPlainText(), QStringLiteral("later"));
    EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("ate"));
}
