// The slider's property store: what restore reads and save writes, in which order, with which
// defaults; the main window's stored design values; stored values the control refuses.
#include "SliderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vd::skin;
using vd::PropertyStore;
using vd::skin::test::SliderEventLog;

namespace {

// One restore read or save write as the tests record it: the key named and the default passed with
// it.
struct Access {
    QString key;
    QVariant def;
};

// A null picture wrapped in a QVariant, the default passed for both picture keys.
const QVariant kNoPicture = QVariant::fromValue(QImage());

// Keys are lowercased and sorted, so comparisons depend neither on how a key is spelled in case
// nor on the order the store lists them.
std::vector<std::string> sortedKeys(const PropertyStore& store) {
    std::vector<std::string> keys;
    for (const QString& k : store.keys())
        keys.push_back(k.toLower().toStdString());
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

TEST(SliderStore, RestoreReadsEveryKeyInOrderWithItsDefault) {
    std::vector<Access> reads;
    SliderModel model;
    // The reader records each key and default and returns the default, so the model ends as if no
    // value were stored.
    model.restore([&reads](const QString& key, const QVariant& def) {
        reads.push_back({key, def});
        return def;
    });
    // Min is read before Max and Value; BackColor's default 0x8000000F is the same value as
    // SystemButtonFace, checked below.
    const std::vector<Access> expected = {
        {"BackColor", 0x8000000Fu},
        {"Enabled", true},
        {"Orientation", 1},
        {"RailStyle", 0},
        {"ShowValueTip", true},
        {"Min", 0},
        {"Max", 10},
        {"Value", 0},
        {"SliderIcon", kNoPicture},
        {"RailPicture", kNoPicture},
    };
    ASSERT_EQ(reads.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key.toStdString());
        EXPECT_EQ(reads[i].key, expected[i].key);
        EXPECT_EQ(reads[i].def, expected[i].def);
    }
    // Every default read back: the control a restore without stored values gives.
    EXPECT_EQ(model.BackColor(), SliderModel::SystemButtonFace);
    EXPECT_TRUE(model.Enabled());
    EXPECT_EQ(model.Orientation(), 1);
    EXPECT_EQ(model.Max(), 10);
    EXPECT_EQ(model.Range(), 10);
    EXPECT_TRUE(model.SliderIcon().isNull()); // none for a restored control without the key
}

TEST(SliderStore, SaveWritesEveryKeyInOrderWithItsDefault) {
    SliderModel model;
    test::restoreAsOnMainWindow(model, QStringLiteral("VolumeSldr"));
    model.setValue(35);
    std::vector<Access> writes;
    std::vector<QVariant> values;
    // The writer gets the current value and the default for every key. The order differs from
    // restore's: SliderIcon comes right after Enabled, and RailPicture right after Orientation.
    model.save([&](const QString& key, const QVariant& value, const QVariant& def) {
        writes.push_back({key, def});
        values.push_back(value);
    });
    const std::vector<Access> expected = {
        {"BackColor", 0x8000000Fu},
        {"Enabled", true},
        {"SliderIcon", kNoPicture},
        {"Orientation", 1},
        {"RailPicture", kNoPicture},
        {"RailStyle", 0},
        {"ShowValueTip", true},
        {"Min", 0},
        {"Max", 10},
        {"Value", 0},
    };
    ASSERT_EQ(writes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key.toStdString());
        EXPECT_EQ(writes[i].key, expected[i].key);
        EXPECT_EQ(writes[i].def, expected[i].def);
    }
    // Indices follow the expected order; 35 was set above, and 0, 99 and 100 are VolumeSldr's
    // design values.
    EXPECT_EQ(values[3].toInt(), 0);   // Orientation
    EXPECT_EQ(values[5].toInt(), 99);  // RailStyle
    EXPECT_EQ(values[8].toInt(), 100); // Max
    EXPECT_EQ(values[9].toInt(), 35);  // Value
}

TEST(SliderStore, ValuesEqualToTheirDefaultsAreLeftOut) {
    SliderModel fresh;
    fresh.initNew(sliderDesignIcon());
    PropertyStore store;
    fresh.save(store);
    // After initNew only SliderIcon differs from its default, a null picture, so it is the only
    // key saved.
    EXPECT_EQ(sortedKeys(store), (std::vector<std::string>{"slidericon"}));

    fresh.setEnabled(false);
    fresh.setBackColor(0x00FF0000);
    fresh.setShowValueTip(false);
    fresh.setMax(20);
    // Each changed property is now saved; min, Value, Orientation and RailStyle, still at their
    // defaults, are not.
    fresh.save(store);
    EXPECT_EQ(sortedKeys(store), (std::vector<std::string>{"backcolor", "enabled", "max",
                                                           "showvaluetip", "slidericon"}));
}

TEST(SliderStore, MainWindowSlidersRestoreFromTheirDesignValuesAndRoundTrip) {
    const struct {
        const char* name;
        int max;
        std::vector<std::string> savedKeys;
    } cases[] = {
        {"RateSldr", 10, {"orientation", "railpicture", "railstyle", "slidericon"}},
        {"VolumeSldr", 100, {"max", "orientation", "railpicture", "railstyle", "slidericon"}},
    };
    QImage icons[2];
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SliderModel model;
        test::restoreAsOnMainWindow(model, QString::fromLatin1(c.name));
        EXPECT_EQ(model.Orientation(), 0);
        EXPECT_EQ(model.RailStyle(), 99);
        EXPECT_EQ(model.min(), 0);
        EXPECT_EQ(model.Max(), c.max);
        EXPECT_EQ(model.Range(), c.max);
        EXPECT_EQ(model.Value(), 0);
        EXPECT_TRUE(model.Enabled());
        EXPECT_EQ(model.SliderIcon().size(), QSize(16, 16));
        EXPECT_EQ(model.RailPicture().size(), QSize(222, 8));
        EXPECT_FALSE(model.RailPicture().hasAlphaChannel());
        EXPECT_EQ(model.sizeTwips(), QSize(3390, 240));
        icons[i++] = model.SliderIcon();

        PropertyStore saved;
        model.save(saved);
        // RateSldr's Max 10 equals the default, so only VolumeSldr saves max; min, Value and
        // Enabled match their defaults in both.
        EXPECT_EQ(sortedKeys(saved), c.savedKeys);
        SliderModel again;
        again.restore(saved);
        // Sized as on the main window before checking that the restored copy ends at the same
        // size.
        again.setSizeTwips(3390, 240);
        EXPECT_EQ(again.Orientation(), 0);
        EXPECT_EQ(again.RailStyle(), 99);
        EXPECT_EQ(again.Max(), c.max);
        EXPECT_EQ(again.SliderIcon(), model.SliderIcon());
        EXPECT_EQ(again.RailPicture(), model.RailPicture());
        EXPECT_EQ(again.sizeTwips(), QSize(3390, 240));
    }
    EXPECT_NE(icons[0], icons[1]); // each slider has its own thumb
}

TEST(SliderStore, StoredValuesAreTakenAsTheyAreWithoutEvents) {
    PropertyStore store;
    store.write(QStringLiteral("min"), 20); // above the default Max: no check on restore
    store.write(QStringLiteral("VALUE"), -5);
    store.write(QStringLiteral("backcolor"), qint64(-2147483633)); // signed spelling of 0x8000000F
    store.write(QStringLiteral("Enabled"), false);
    store.write(QStringLiteral("RailStyle"), 2.5); // a fraction rounds, ties to even
    SliderModel model;
    // The log is attached before restore, so any value event raised while restoring would be
    // caught.
    SliderEventLog log(model);
    model.restore(store);
    // Keys match whatever their case ("min", "VALUE", "backcolor"); min 20 above Max 10 gives
    // Range 10 - 20 = -10, and Value -5 below min is kept.
    EXPECT_EQ(model.min(), 20);
    EXPECT_EQ(model.Max(), 10);
    EXPECT_EQ(model.Range(), -10);
    EXPECT_EQ(model.Value(), -5);
    EXPECT_EQ(model.BackColor(), 0x8000000Fu);
    EXPECT_FALSE(model.Enabled());
    EXPECT_EQ(model.RailStyle(), 2);
    EXPECT_TRUE(log.take().empty());
}

TEST(SliderStore, RefusedStoredValuesLeaveTheControlAsItWas) {
    const struct {
        const char* key;
        QVariant value;
        int number;
    } cases[] = {
        {"Min", 40000, 6},
        {"Max", -32769, 6},
        {"Value", QStringLiteral("abc"), 13},
        {"BackColor", qint64(1) << 33, 6},
        {"SliderIcon", QStringLiteral("/etc/hostname"), 481},
        {"SliderIcon", QStringLiteral(":/skin/no-such-picture.png"), 481},
        {"RailPicture", QByteArray("not a picture"), 481},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value.toString().toStdString());
        SliderModel model;
        test::restoreAsOnMainWindow(model, QStringLiteral("RateSldr"));
        PropertyStore store;
        // Orientation 1 is stored alongside each bad key; except for BackColor, restore reads it
        // before the bad key.
        store.write(QStringLiteral("Orientation"), 1);
        store.write(QString::fromLatin1(c.key), c.value);
        try {
            model.restore(store);
            ADD_FAILURE() << "not refused";
        } catch (const PropertyError& e) {
            // 6 for a number outside what the property holds (16 bits for Min and Max, 2^33 for
            // BackColor), 13 for text where a number is needed, 481 for a string or bytes that
            // yield no picture.
            EXPECT_EQ(e.number(), c.number);
        }
        // The control keeps its RateSldr design values: Orientation stays 0 even when the stored 1
        // was read before the failing key.
        EXPECT_EQ(model.Orientation(), 0);
        EXPECT_EQ(model.RailStyle(), 99);
        EXPECT_FALSE(model.SliderIcon().isNull());
    }
}
