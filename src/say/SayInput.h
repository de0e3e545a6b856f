#pragma once

// What the command-line reader speaks: a text file, standard input or a text given on the
// command line, checked and turned into text. Web pages and Markdown become their text the
// way the document pane shows them; XML and plain text are spoken as they stand. Documents
// that only the window's viewers can read (PDF, Word, EPUB, RTF), binary files and text that
// is not UTF-8 are refused with a sentence saying why.

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace vd::say {

class InputError : public std::runtime_error {
public:
    explicit InputError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Reads `path` ("-": standard input). Throws InputError.
QString readInput(const QString& path);
// Turns the bytes of a document named `name` into the text to speak. Throws InputError.
QString textOf(const QByteArray& bytes, const QString& name);

} // namespace vd::say
