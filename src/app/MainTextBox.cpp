#include "app/MainTextBox.h"

#include <QTextCursor>
#include <algorithm>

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
    crlf_.clear();
    for (int i = text_.indexOf(QLatin1String("\r\n")); i >= 0;
         i = text_.indexOf(QLatin1String("\r\n"), i + 2))
        crlf_.push_back(i);
    if (isVisible()) {
        setPlainText(text);
        shownText_ = true;
    } else if (shownText_) {
        // Whatever the editor held is stale now; it takes the new text when it is shown.
        if (!document()->isEmpty())
            clear();
        shownText_ = text_.isEmpty();
    }
}

int MainTextBox::documentPosition(int offset) const {
    // The editor turns each CR LF pair into one paragraph break: a pair that starts before
    // offset - 1 counts one character less.
    const auto before = std::lower_bound(crlf_.begin(), crlf_.end(), offset - 1) - crlf_.begin();
    return offset - static_cast<int>(before);
}

void MainTextBox::setSelection(int start, int length) {
    const int size = static_cast<int>(text_.size());
    selStart_ = std::clamp(start, 0, size);
    selLength_ = std::clamp(length, 0, size - selStart_);
    if (shownText_)
        showSelection();
}

void MainTextBox::showSelection() {
    QTextCursor cursor(document());
    const int last = document()->characterCount() - 1;
    cursor.setPosition(std::min(documentPosition(selStart_), last));
    cursor.setPosition(std::min(documentPosition(selStart_ + selLength_), last),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void MainTextBox::showEvent(QShowEvent* event) {
    if (!shownText_) {
        setPlainText(text_);
        shownText_ = true;
        showSelection();
    }
    QPlainTextEdit::showEvent(event);
}

} // namespace vd::app
