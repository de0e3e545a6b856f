/*
 * Answers attribute queries for voice and audio-output tokens and matches tokens against attribute
 * lists such as "Gender=Female;Language=409;9". A list is parsed into conditions, each a key with
 * its accepted values; a token meets a condition when any ';'-separated part of its attribute
 * equals any accepted value, with language codes compared as hexadecimal numbers.
 * VoiceCatalog::select keeps the tokens that meet every required condition and orders them by how
 * many optional conditions they meet, and best takes the first of that order.
 */
#include "speech/platform/VoiceCatalog.h"

#include "speech/platform/SpeechDispatcher.h"

namespace vd::speech::platform::detail {

QString VoiceToken::GetDescription(int /*locale*/) const {
    return voice_.description;
}

QString VoiceToken::GetAttribute(const QString& name) const {
    // Keys are trimmed and lowercased, so " Gender" and "gender" ask for the same attribute.
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("name"))
        return voice_.description;
    if (key == QLatin1String("gender"))
        return voice_.gender;
    if (key == QLatin1String("language"))
        return voice_.language;
    if (key == QLatin1String("languagetag"))
        return voice_.languageTag;
    if (key == QLatin1String("age"))
        return QStringLiteral("Adult");
    if (key == QLatin1String("vendor")) {
        if (voice_.engine == QLatin1String("espeak"))
            return QStringLiteral("eSpeak NG");
        if (voice_.engine == QLatin1String(kDispatcherEngine))
            return QStringLiteral("speech-dispatcher");
        // Any other engine name is given as the vendor unchanged.
        return voice_.engine;
    }
    // Whether the voice reports each word as it is spoken: "No" for a voice heard not to,
    // whose highlight follows sentences; empty while unknown.
    if (key == QLatin1String("wordmarks") && voice_.engine == QLatin1String(kDispatcherEngine)) {
        const int marks = dispatcherVoiceMarksWords(voice_.name);
        return marks < 0 ? QString() : marks ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    // Whether its sound passes through the voice's audio output.
    if (key == QLatin1String("playsitself"))
        return voice_.engine == QLatin1String(kDispatcherEngine) ? QStringLiteral("Yes")
                                                                 : QStringLiteral("No");
    // Unknown keys, and "wordmarks" on a voice not from speech-dispatcher, give an empty string,
    // which a bare-key condition counts as missing.
    return {};
}

QString OutputToken::GetAttribute(const QString& name) const {
    // Output tokens answer only "name", matched case-insensitively.
    return name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 ? description_ : QString();
}

namespace {
struct Condition {
    QString key;
    QStringList values; // any of them; empty: the attribute must merely exist
};

// "Gender=Female;Language=409;9" -> Gender in {Female}, Language in {409, 9}.
std::vector<Condition> parseConditions(const QString& text) {
    std::vector<Condition> out;
    for (const QString& rawPart : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString part = rawPart.trimmed();
        if (part.isEmpty())
            continue;
        const auto eq = part.indexOf(QLatin1Char('='));
        // A part without '=' adds a value to the previous condition when that one has values
        // ("Language=409;9" gives {409, 9}); otherwise it becomes a bare key that need only exist.
        if (eq < 0) {
            if (!out.empty() && !out.back().values.isEmpty())
                out.back().values << part;
            else
                out.push_back({part, {}});
            continue;
        }
        // Only the first '=' splits the part, so a value may itself contain '='.
        out.push_back({part.left(eq).trimmed(), {part.mid(eq + 1).trimmed()}});
    }
    return out;
}

bool sameValue(const QString& key, const QString& a, const QString& b) {
    if (key.compare(QLatin1String("language"), Qt::CaseInsensitive) == 0) {
        bool okA = false;
        bool okB = false;
        // "409" and "0409" both parse to 0x409 and so match; if either side is not hexadecimal,
        // the values are compared as case-insensitive text instead.
        const uint x = a.toUInt(&okA, 16);
        const uint y = b.toUInt(&okB, 16);
        if (okA && okB)
            return x == y;
    }
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool conditionHolds(const ObjectToken& token, const Condition& c) {
    const QString have = token.GetAttribute(c.key);
    if (c.values.isEmpty())
        return !have.isEmpty();
    // The token's own attribute may list several values separated by ';'; one match with any
    // wanted value is enough.
    for (const QString& h : have.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        for (const QString& want : c.values)
            if (sameValue(c.key, h.trimmed(), want))
                return true;
    return false;
}
} // namespace

bool tokenHasAttributes(const ObjectToken& token, const QString& attributes, int* matched) {
    // An empty list yields no conditions, so every token matches with a count of 0; the count is
    // set even when some condition fails, which lets select score optional lists.
    int count = 0;
    bool all = true;
    for (const auto& c : parseConditions(attributes)) {
        if (conditionHolds(token, c))
            ++count;
        else
            all = false;
    }
    if (matched)
        *matched = count;
    return all;
}

const EngineVoice& VoiceCatalog::voice(int index) const {
    // at() throws for an index out of range, and the downcast requires every token in the catalog
    // to be a VoiceToken.
    return static_cast<const VoiceToken&>(*tokens_.at(static_cast<size_t>(index))).engineVoice();
}

int VoiceCatalog::indexOf(const ObjectTokenPtr& token) const {
    if (!token)
        return -1;
    // Compared by pointer, then by Id, so a separately made token for the same engine and name is
    // still found.
    for (int i = 0; i < size(); ++i)
        if (tokens_[static_cast<size_t>(i)] == token ||
            tokens_[static_cast<size_t>(i)]->Id() == token->Id())
            return i;
    return -1;
}

std::vector<int> VoiceCatalog::select(const QString& required, const QString& optional) const {
    std::vector<std::pair<int, int>> found; // (optional matches, index)
    for (int i = 0; i < size(); ++i) {
        const ObjectToken& t = *tokens_[static_cast<size_t>(i)];
        if (!tokenHasAttributes(t, required, nullptr))
            continue;
        int score = 0;
        tokenHasAttributes(t, optional, &score);
        found.emplace_back(score, i);
    }
    // Stable descending sort by score: scores 0, 2, 2 at indexes 0, 1, 2 give the order 1, 2, 0.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> out;
    for (const auto& f : found)
        out.push_back(f.second);
    return out;
}

int VoiceCatalog::best(const QString& required, const QString& optional) const {
    const auto chosen = select(required, optional);
    return chosen.empty() ? -1 : chosen.front();
}

} // namespace vd::speech::platform::detail
