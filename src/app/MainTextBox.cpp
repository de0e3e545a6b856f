#include "app/MainTextBox.h"

#include <QTextCursor>

namespace vd::app {

MainTextBox::MainTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("MainTxtBox"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setReadOnly(false);
    // Keep the selection painted as active even when the box does not have the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

void MainTextBox::setText(const QString& text) {
    ++changes_;
    text_ = text;
    selStart_ = 0;
    selLength_ = 0;
    setPlainText(text);
}

int MainTextBox::documentPosition(int offset) const {
    // The editor turns each CR LF pair into one paragraph break.
    int pos = offset;
    for (int i = 0; i + 1 < offset && i + 1 < text_.size(); ++i)
        if (text_[i] == QLatin1Char('\r') && text_[i + 1] == QLatin1Char('\n'))
            --pos;
    return pos;
}

void MainTextBox::setSelection(int start, int length) {
    const int size = static_cast<int>(text_.size());
    selStart_ = std::clamp(start, 0, size);
    selLength_ = std::clamp(length, 0, size - selStart_);
    QTextCursor cursor(document());
    const int last = document()->characterCount() - 1;
    cursor.setPosition(std::min(documentPosition(selStart_), last));
    cursor.setPosition(std::min(documentPosition(selStart_ + selLength_), last),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

} // namespace vd::app
