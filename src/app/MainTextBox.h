#pragma once

// The hidden text box that holds the text to speak and shows the spoken word as its selection.

#include <QPlainTextEdit>
#include <vector>

namespace vd::app {

// The hidden multi-line box that holds the text to speak. It keeps the exact string it was
// given (CR LF pairs included) and its selection in UTF-16 code units of that string, so the
// word positions the voice reports select the right characters; the editor underneath mirrors
// the text and the selection and keeps the selection shown when it is not focused. The box is
// hidden: the editor takes the text and the selection only when it is shown, so that a long
// text costs no layout, and a word's selection costs the same at its end as at its start.
class MainTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MainTextBox(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    // How many times the text has been set: tells one text from the next, even when equal.
    quint64 changes() const { return changes_; }

    int selStart() const { return selStart_; }
    int selLength() const { return selLength_; }
    QString selectedText() const { return text_.mid(selStart_, selLength_); }
    // Selection start first, then its length, each clamped to the text.
    void setSelection(int start, int length);

protected:
    void showEvent(QShowEvent* event) override;

private:
    int documentPosition(int offset) const;
    void showSelection();

    QString text_;
    std::vector<int> crlf_; // where the text's CR LF pairs start
    bool shownText_ = true; // the editor holds text_
    int selStart_ = 0;
    int selLength_ = 0;
    quint64 changes_ = 0;
};

} // namespace vd::app
