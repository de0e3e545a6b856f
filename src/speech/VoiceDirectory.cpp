/*
 * Groups voice tokens by the language of their LanguageTag attribute and filters them by words.
 * Each group holds its English and native language names and the voices that share that English
 * name, in token order, with each voice's index in the token list. The groups come back sorted by
 * English name. voiceMatches() is the search that VoicesWindow applies to each row.
 */
#include "speech/VoiceDirectory.h"

#include <QCollator>
#include <QLocale>
#include <QMap>
#include <algorithm>

namespace vd::speech {

QString LanguageGroup::heading() const {
    // A case-insensitive match avoids headings such as "English (English)".
    if (nativeName.isEmpty() || nativeName.compare(englishName, Qt::CaseInsensitive) == 0)
        return englishName;
    return nativeName + QStringLiteral(" (") + englishName + QLatin1Char(')');
}

QList<LanguageGroup> groupVoices(const platform::ObjectTokens& voices) {
    // Tags of the same language but different regions share one group, because the key is the
    // English language name.
    QMap<QString, LanguageGroup> groups; // by English name
    // Counts every token in order, so each VoiceEntry index is the voice's position in the token
    // list.
    int index = 0;
    for (const auto& token : voices) {
        const QString tag = token->GetAttribute(QStringLiteral("LanguageTag"));
        // QLocale expects underscores, so a tag such as "ja-JP" becomes "ja_JP".
        const QLocale locale(QString(tag).replace(QLatin1Char('-'), QLatin1Char('_')));
        LanguageGroup key;
        // A missing tag groups under "Other"; a tag QLocale cannot place (the C language) groups
        // under the tag itself.
        if (tag.isEmpty() || locale.language() == QLocale::C) {
            key.englishName = tag.isEmpty() ? QStringLiteral("Other") : tag;
        } else {
            key.englishName = QLocale::languageToString(locale.language());
            // The language's own name; English's would be its American form.
            QString native = locale.language() == QLocale::English
                                 ? key.englishName
                                 : QLocale(locale.language()).nativeLanguageName();
            // Native names can start in lower case; only the first letter is raised.
            if (!native.isEmpty())
                native[0] = native[0].toUpper();
            key.nativeName = native;
        }
        LanguageGroup& group = groups[key.englishName];
        // The first voice of a language sets the group's names; later voices only add rows.
        if (group.englishName.isEmpty()) {
            group.englishName = key.englishName;
            group.nativeName = key.nativeName;
        }
        QString description = token->GetDescription(0);
        // A voice heard not to report its words is followed sentence by sentence.
        if (token->GetAttribute(QStringLiteral("WordMarks")) == QLatin1String("No"))
            description += QStringLiteral(" (the highlight follows sentences, not words)");
        group.voices.append({index++, description});
    }
    QList<LanguageGroup> out = groups.values();
    // English collation orders the headings as people read them, not by character codes as the map
    // does.
    QCollator collator(QLocale(QLocale::English));
    std::stable_sort(out.begin(), out.end(), [&](const LanguageGroup& a, const LanguageGroup& b) {
        return collator.compare(a.englishName, b.englishName) < 0;
    });
    return out;
}

bool voiceMatches(const LanguageGroup& group, const VoiceEntry& voice, const QString& filter) {
    const QString haystack = voice.description + QLatin1Char(' ') + group.nativeName +
                             QLatin1Char(' ') + group.englishName;
    // An empty or all-space filter has no words, and all_of over none is true, so every voice
    // shows.
    const QStringList words = filter.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Words may match in different fields: "russian female" shows a voice with "female" in its
    // description in the Russian group.
    return std::all_of(words.cbegin(), words.cend(), [&](const QString& word) {
        return haystack.contains(word, Qt::CaseInsensitive);
    });
}

} // namespace vd::speech
