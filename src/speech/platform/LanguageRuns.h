#pragma once

// Each language in its own voice: a text piece is cut where its letters change script, and a
// run in a script the chosen voice cannot speak (Cyrillic for an English voice, Japanese kana,
// Chinese characters, Greek, Arabic, Hebrew, Devanagari...) goes to a voice of that script's
// language, of the chosen voice's engine and sex where there is one. Spaces, digits and signs
// belong to the run they stand in. Every voice speaks Latin letters (eSpeak NG reads them
// itself with its English rules), so a Latin run keeps the chosen voice, unless the document
// declares a language of Latin letters other than the voice's: a German page is read by a
// German voice.

#include "speech/platform/SpeechParser.h"
#include "speech/platform/VoiceCatalog.h"

#include <QChar>
#include <QString>
#include <map>
#include <vector>

namespace vd::speech::platform::detail {

class LanguageVoices {
public:
    // `japanese`: the text holds kana, so its Chinese characters are Japanese. `declared`: the
    // language the text's document says it is in (a tag such as "de" or "pt-BR"), or empty;
    // its script is read by a voice of that language.
    LanguageVoices(const VoiceCatalog& catalog, bool japanese, const QString& declared = {});

    // The language whose voice speaks a script ("ru" for Cyrillic), or empty for a script any
    // voice speaks (Latin, common signs) or one no language here is known for.
    QString languageOf(QChar::Script script) const;
    // Whether `voice` (a catalog index) speaks letters of `script`.
    bool speaks(int voice, QChar::Script script) const;
    // The voice that speaks a run of `script` for a reader who chose `chosen`: in the declared
    // language's script, a voice of that language; otherwise `chosen` itself when it can speak
    // the script, or else the best voice of the script's language; `chosen` when no such
    // voice is installed.
    int voiceFor(int chosen, QChar::Script script);

    // `piece` (a text piece) cut into runs that each one voice speaks, their source maps kept;
    // `voices` gets the voice of each run. A piece that one voice speaks whole comes back as it
    // is.
    std::vector<Piece> split(const Piece& piece, int chosen, std::vector<int>& voices);

private:
    // The best installed voice of `language` for a reader of `chosen`, or -1.
    int bestOf(const QString& language, int chosen) const;

    const VoiceCatalog& catalog_;
    bool japanese_;
    QString declared_;             // the declared language as the voices name it ("cmn" for zh)
    QChar::Script declaredScript_; // the script it is written in
    std::map<std::pair<int, int>, int> chosenFor_; // (chosen, script) -> voice
};

// Whether the text holds Japanese kana.
bool hasKana(const QString& text);

} // namespace vd::speech::platform::detail
