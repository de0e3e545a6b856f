#pragma once

// The installed voices as a person looks for one: grouped by language, each language under its
// own name ("русский", "日本語") with its English one, and found by any part of those names or of
// the voice's description.

#include "speech/platform/SpeechApi.h"

#include <QList>
#include <QString>

namespace vd::speech {

struct VoiceEntry {
    int index = 0; // in the voice's list of voices (and the window's voice list)
    QString description;
};

struct LanguageGroup {
    QString nativeName;  // the language's own name, e.g. "русский"
    QString englishName; // e.g. "Russian"; the groups are in its order
    QList<VoiceEntry> voices;

    // The heading a group shows: "русский (Russian)", or one name when both are the same.
    QString heading() const;
};

// Groups the voices by the language of their tag ("LanguageTag" attribute); a voice of a
// language the system does not know forms a group under its tag.
QList<LanguageGroup> groupVoices(const platform::ObjectTokens& voices);

// Whether a voice shows for a filter: every word of the filter is in its description or its
// language's names, ignoring case. An empty filter shows every voice.
bool voiceMatches(const LanguageGroup& group, const VoiceEntry& voice, const QString& filter);

} // namespace vd::speech
