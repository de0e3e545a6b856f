#include "speech/platform/LanguageRuns.h"

#include "speech/platform/SpeechDispatcher.h"

#include <QStringView>

namespace vd::speech::platform::detail {

namespace {

// The scripts a voice may lack, each with the languages that write it; the first is the one
// whose voice reads a run of that script.
struct ScriptLanguages {
    QChar::Script script;
    std::initializer_list<const char*> languages;
};

const ScriptLanguages kScripts[] = {
    {QChar::Script_Cyrillic, {"ru", "uk", "be", "bg", "mk", "sr", "kk", "ky", "tt", "ba", "cv"}},
    {QChar::Script_Greek, {"el", "grc"}},
    {QChar::Script_Arabic, {"ar", "fa", "ur", "sd", "ug"}},
    {QChar::Script_Hebrew, {"he"}},
    {QChar::Script_Devanagari, {"hi", "mr", "ne", "kok", "sa", "mai"}},
    {QChar::Script_Bengali, {"bn", "as", "bpy"}},
    {QChar::Script_Gurmukhi, {"pa"}},
    {QChar::Script_Gujarati, {"gu"}},
    {QChar::Script_Oriya, {"or"}},
    {QChar::Script_Tamil, {"ta"}},
    {QChar::Script_Telugu, {"te"}},
    {QChar::Script_Kannada, {"kn"}},
    {QChar::Script_Malayalam, {"ml"}},
    {QChar::Script_Sinhala, {"si"}},
    {QChar::Script_Thai, {"th"}},
    {QChar::Script_Georgian, {"ka"}},
    {QChar::Script_Armenian, {"hy", "hyw"}},
    {QChar::Script_Ethiopic, {"am"}},
    {QChar::Script_Myanmar, {"my"}},
    {QChar::Script_Hangul, {"ko"}},
    {QChar::Script_Hiragana, {"ja"}},
    {QChar::Script_Katakana, {"ja"}},
    {QChar::Script_Han, {"cmn", "yue", "hak", "ja"}},
};

const ScriptLanguages* entryOf(QChar::Script script) {
    for (const ScriptLanguages& s : kScripts)
        if (s.script == script)
            return &s;
    return nullptr;
}

// "en-us" -> "en"; "cmn-latn-pinyin" -> "cmn".
QStringView primary(const QString& tag) {
    const auto dash = tag.indexOf(QLatin1Char('-'));
    return dash < 0 ? QStringView(tag) : QStringView(tag).left(dash);
}

// The script a run is cut by: kana are one script (a Japanese text mixes both with Chinese
// characters); spaces, digits and signs belong to no script of their own.
QChar::Script runScript(char32_t c) {
    const QChar::Script s = QChar::script(c);
    switch (s) {
    case QChar::Script_Katakana:
        return QChar::Script_Hiragana;
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Unknown:
        return QChar::Script_Common;
    default:
        return s;
    }
}

} // namespace

LanguageVoices::LanguageVoices(const VoiceCatalog& catalog, bool japanese, const QString& declared)
    : catalog_(catalog), japanese_(japanese), declaredScript_(QChar::Script_Latin) {
    declared_ = primary(declared.toLower()).toString();
    // Chinese as the voices name it.
    if (declared_ == QLatin1String("zh"))
        declared_ = QStringLiteral("cmn");
    if (declared_ == QLatin1String("ja"))
        japanese_ = true;
    for (const ScriptLanguages& s : kScripts)
        for (const char* l : s.languages)
            if (declared_ == QLatin1String(l) && declaredScript_ == QChar::Script_Latin)
                declaredScript_ = s.script;
}

QString LanguageVoices::languageOf(QChar::Script script) const {
    if (script == QChar::Script_Han && japanese_)
        return QStringLiteral("ja");
    const ScriptLanguages* entry = entryOf(script);
    return entry ? QString::fromLatin1(*entry->languages.begin()) : QString();
}

bool LanguageVoices::speaks(int voice, QChar::Script script) const {
    const ScriptLanguages* entry = entryOf(script);
    if (!entry || voice < 0 || voice >= catalog_.size())
        return true;
    const QStringView language = primary(catalog_.voice(voice).languageTag);
    // Chinese characters in a Japanese text are Japanese: a Chinese voice would read them
    // with Chinese sounds.
    if (script == QChar::Script_Han && japanese_)
        return language == QLatin1String("ja");
    for (const char* l : entry->languages)
        if (language == QLatin1String(l))
            return true;
    return false;
}

int LanguageVoices::voiceFor(int chosen, QChar::Script script) {
    const auto key = std::make_pair(chosen, int(script));
    if (const auto found = chosenFor_.find(key); found != chosenFor_.end())
        return found->second;
    int voice = chosen;
    const bool declaredScript =
        !declared_.isEmpty() && (script == declaredScript_ || (declared_ == QLatin1String("ja") &&
                                                               (script == QChar::Script_Han ||
                                                                script == QChar::Script_Hiragana)));
    const QStringView own = chosen >= 0 && chosen < catalog_.size()
                                ? primary(catalog_.voice(chosen).languageTag)
                                : QStringView();
    if (declaredScript && own != declared_)
        if (const int v = bestOf(declared_, chosen); v >= 0)
            voice = v;
    if (voice == chosen && !speaks(chosen, script))
        if (const int v = bestOf(languageOf(script), chosen); v >= 0)
            voice = v;
    chosenFor_[key] = voice;
    return voice;
}

int LanguageVoices::bestOf(const QString& language, int chosen) const {
    if (language.isEmpty() || chosen < 0 || chosen >= catalog_.size())
        return -1;
    const EngineVoice& own = catalog_.voice(chosen);
    // Of the language's voices: the chosen voice's engine first, then its sex, then the
    // language's plain voice ("ru" before "ru-lv"); the catalog's order otherwise.
    int best = -1;
    int bestScore = -1;
    for (int i = 0; i < catalog_.size(); ++i) {
        const EngineVoice& v = catalog_.voice(i);
        // A voice whose sound does not pass through the output (speech-dispatcher's) only
        // reads runs inside the text of another of its kind: it could not be saved nor
        // interleaved with the chosen voice's audio.
        if (primary(v.languageTag) != language ||
            ((v.engine == QLatin1String(kDispatcherEngine)) !=
             (own.engine == QLatin1String(kDispatcherEngine))))
            continue;
        const int score = (v.engine == own.engine ? 4 : 0) + (v.gender == own.gender ? 2 : 0) +
                          (v.languageTag == language ? 1 : 0);
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

std::vector<Piece> LanguageVoices::split(const Piece& piece, int chosen, std::vector<int>& voices) {
    voices.clear();
    std::vector<Piece> runs;
    if (piece.kind != Piece::Kind::Text) {
        runs.push_back(piece);
        voices.push_back(chosen);
        return runs;
    }
    const QString& text = piece.text;
    // The voice of each character's run; signs take the voice of the run they stand in (of the
    // run before them, or at the start the run after).
    std::vector<int> voiceAt(size_t(text.size()), -1);
    int current = -1;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : char32_t(text.at(i).unicode());
        const qsizetype units = c > 0xffff ? 2 : 1;
        const QChar::Script script = runScript(c);
        if (script != QChar::Script_Common)
            current = voiceFor(chosen, script);
        for (qsizetype u = 0; u < units; ++u)
            voiceAt[size_t(i + u)] = current;
        i += units;
    }
    int first = chosen;
    for (int v : voiceAt)
        if (v >= 0) {
            first = v;
            break;
        }
    for (int& v : voiceAt)
        if (v < 0)
            v = first;
    for (size_t i = 0; i < voiceAt.size();) {
        size_t j = i;
        while (j < voiceAt.size() && voiceAt[j] == voiceAt[i])
            ++j;
        Piece run;
        run.kind = Piece::Kind::Text;
        run.state = piece.state;
        run.text = text.mid(qsizetype(i), qsizetype(j - i));
        run.begin.assign(piece.begin.begin() + qsizetype(i), piece.begin.begin() + qsizetype(j));
        run.end.assign(piece.end.begin() + qsizetype(i), piece.end.begin() + qsizetype(j));
        runs.push_back(std::move(run));
        voices.push_back(voiceAt[i]);
        i = j;
    }
    if (runs.empty()) {
        runs.push_back(piece);
        voices.push_back(chosen);
    }
    return runs;
}

bool hasKana(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3041 && u <= 0x30ff) || (u >= 0x31f0 && u <= 0x31ff) ||
            (u >= 0xff66 && u <= 0xff9d))
            return true;
    }
    return false;
}

} // namespace vd::speech::platform::detail
