// Keyboard layouts: their identifiers, names and languages from xkb-data's
// catalog, and the program's own layouts where the system can't switch.
#include "common/TestSupport.h"
#include "services/keyboard/KeyboardLayouts.h"
#include "services/keyboard/XkbLayoutCatalog.h"
#include "services/thaana/ThaanaText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

namespace mirevo {
namespace {

TEST(KeyboardLayouts, IdentifiersAreMadeFromTheLanguageIdentifier)
{
    // The identifier is eight uppercase hex digits with the language identifier in the low four,
    // and the variant flag turns the fifth digit from the right to 1. For example, 0x0409 with a
    // variant gives 00010409, and 0x040c gives 0000040C in uppercase.
    EXPECT_EQ(KeyboardLayoutId(0x0409, false), QStringLiteral("00000409"));
    EXPECT_EQ(KeyboardLayoutId(0x0465, false), QStringLiteral("00000465"));
    EXPECT_EQ(KeyboardLayoutId(0x0409, true), QStringLiteral("00010409"));
    EXPECT_EQ(KeyboardLayoutId(0x040c, false), QStringLiteral("0000040C"));
    // A plain layout's handle repeats its language in the high word; a
    // variant's never does, whichever index it has.
    EXPECT_EQ(KeyboardLayoutHandle(0x0409, false, 3), 0x04090409u);
    // Indices at both ends of a range are checked, plus 0x409, which equals the language itself.
    // For each index the handle must keep the language in its low word and differ from it in its
    // high word.
    for (int index : {0, 1, 0x409, 0xFFF}) {
        const quint32 h = KeyboardLayoutHandle(0x0409, true, index);
        EXPECT_EQ(h & 0xFFFF, 0x0409u);
        EXPECT_NE(h >> 16, 0x0409u) << index;
    }
}

// Runs against the system's installed rules file, so the expected names depend on xkb-data. Where
// that file is absent the test is skipped, not failed.
TEST(KeyboardLayouts, NamesAndLanguagesComeFromTheXkbCatalog)
{
    // The existence check comes before load, so a missing package reads as a skip rather than as
    // the empty-catalog assertion failing.
    const QString rules = XkbLayoutCatalog::defaultRulesFile();
    if (!QFile::exists(rules))
        GTEST_SKIP() << "xkb-data is not installed";
    const XkbLayoutCatalog catalog = XkbLayoutCatalog::load(rules);
    ASSERT_FALSE(catalog.isEmpty());
    // Each row pairs an xkb layout and variant with the description the catalog must hold, and
    // with the identifier and language name that XkbLayoutLcid derives from it. An empty variant
    // means the plain layout.
    const struct {
        const char *layout, *variant;
        const char *description, *language;
        quint16 lcid;
    } cases[] = {
        {"us", "", "English (US)", "English", 0x0409},
        {"gb", "", "English (UK)", "English", 0x0809},
        {"mv", "", "Dhivehi", "Divehi", 0x0465},
        {"fr", "", "French", "French", 0x040C},
        {"us", "dvorak", "English (Dvorak)", "English", 0x0409},
        // An unknown variant falls back to its layout.
        {"mv", "nonesuch", "Dhivehi", "Divehi", 0x0465},
    };
    for (const auto &c : cases) {
        // find takes the variant as its second argument. The last row shows that an unknown
        // variant returns the plain layout's entry rather than null.
        const XkbLayoutInfo *info = catalog.find(QString::fromLatin1(c.layout), QString::fromLatin1(c.variant));
        ASSERT_NE(info, nullptr) << c.layout << "(" << c.variant << ")";
        EXPECT_EQ(info->description, QString::fromLatin1(c.description));
        QString language;
        // XkbLayoutLcid returns the identifier and writes the language name through the pointer,
        // so one call checks both.
        EXPECT_EQ(XkbLayoutLcid(*info, &language), c.lcid) << c.layout;
        EXPECT_EQ(language, QString::fromLatin1(c.language));
    }
    // An unknown layout, unlike an unknown variant, gives null.
    EXPECT_EQ(catalog.find(QStringLiteral("no-such-layout")), nullptr);
}

// A small registry in the rules-file format is written to a scratch folder, so the language and
// country rules can be checked without relying on installed data.
TEST(KeyboardLayouts, CatalogReadsVariantsOwnLanguagesAndSurvivesABadFile)
{
    test::ScratchDir dir;
    const QString rules = dir.file(QStringLiteral("evdev.xml"));
    QFile f(rules);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0"?>
<xkbConfigRegistry version="1.1"><layoutList>
 <layout><configItem><name>ch</name><shortDescription>de</shortDescription><description>German (Switzerland)</description>
   <countryList><iso3166Id>CH</iso3166Id></countryList><languageList><iso639Id>deu</iso639Id></languageList></configItem>
  <variantList>
   <variant><configItem><name>fr</name><description>French (Switzerland)</description>
     <languageList><iso639Id>fra</iso639Id></languageList></configItem></variant>
  </variantList></layout>
 <layout><configItem><name>zz</name><description>Made up</description><languageList><iso639Id>qqq</iso639Id></languageList></configItem></layout>
</layoutList></xkbConfigRegistry>)");
    f.close();
    // The registry has layout ch (country CH, language deu), its variant fr (language fra), and
    // layout zz (language qqq, with no country).
    const XkbLayoutCatalog catalog = XkbLayoutCatalog::load(rules);
    // The variant's language with its layout's country.
    const XkbLayoutInfo *french = catalog.find(QStringLiteral("ch"), QStringLiteral("fr"));
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(french->description, QStringLiteral("French (Switzerland)"));
    QString language;
    // The identifier combines the variant's language fra with the layout's country CH to give
    // 0x100C. The plain layout ch gives 0x0807 from deu and CH, so the country is inherited while
    // the language comes from the variant.
    EXPECT_EQ(XkbLayoutLcid(*french, &language), 0x100C);
    EXPECT_EQ(language, QStringLiteral("French"));
    EXPECT_EQ(XkbLayoutLcid(*catalog.find(QStringLiteral("ch")), &language), 0x0807);
    EXPECT_EQ(language, QStringLiteral("German"));
    // A language without an identifier gives 0 and is named by the layout.
    EXPECT_EQ(XkbLayoutLcid(*catalog.find(QStringLiteral("zz")), &language), 0);
    EXPECT_EQ(language, QStringLiteral("Made up"));

    // A missing file gives an empty catalog, not an error.
    EXPECT_TRUE(XkbLayoutCatalog::load(dir.file(QStringLiteral("missing.xml"))).isEmpty());
    QFile bad(dir.file(QStringLiteral("bad.xml")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The unclosed <oops> element makes the file malformed. load then returns an empty catalog
    // rather than the layout x that was read before the malformed part.
    bad.write("<xkbConfigRegistry><layoutList><layout><configItem><name>x</name></configItem></layout><oops></layoutList>");
    bad.close();
    EXPECT_TRUE(XkbLayoutCatalog::load(bad.fileName()).isEmpty());
}

// Two X groups, the second not Dhivehi: the program adds its own phonetic one.
class FakeGroups : public KeyboardBackend {
public:
    // The groups the backend reports. Tests assign them directly.
    QList<KeyboardLayout> list;
    // The locked group's index. lockGroup updates it, and the test reads it to see which group the
    // program chose.
    int current = 0;
    QList<KeyboardLayout> groups() override { return list; }
    int currentGroup() override { return current; }
    bool lockGroup(int group) override
    {
        // An out-of-range group fails and leaves current unchanged.
        if (group < 0 || group >= list.size())
            return false;
        current = group;
        return true;
    }
};

// Builds a group entry the way a backend would report one: the id has no variant, and the handle
// takes the group number as its index.
KeyboardLayout group(int g, const char *name, quint16 lcid, const char *language)
{
    KeyboardLayout k;
    k.group = g;
    k.name = QString::fromLatin1(name);
    k.language = QString::fromLatin1(language);
    k.id = KeyboardLayoutId(lcid, false);
    k.handle = KeyboardLayoutHandle(lcid, false, g);
    return k;
}

TEST(KeyboardLayouts, TheProgramsOwnDhivehiLayoutTypesThaana)
{
    // No system layouts at all: "English" and "Dhivehi (phonetic)".
    KeyboardLayouts own;
    // With no backend given, the list holds only the program's own two layouts.
    const QList<KeyboardLayout> list = own.layouts();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).name, QStringLiteral("English"));
    EXPECT_EQ(list.at(0).id, QStringLiteral("00000409"));
    EXPECT_EQ(list.at(1).name, QStringLiteral("Dhivehi (phonetic)"));
    EXPECT_EQ(list.at(1).id, QStringLiteral("00000465"));
    EXPECT_EQ(own.active().name, QStringLiteral("English"));
    // While English is active, TypedText returns its input unchanged.
    EXPECT_EQ(own.TypedText(QStringLiteral("dhivehi")), QStringLiteral("dhivehi"));

    // The spy checks that one activation emits exactly one activeChanged.
    QSignalSpy changed(&own, &KeyboardLayouts::activeChanged);
    ASSERT_TRUE(own.activateId(QStringLiteral("00000465")));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(own.phoneticActive());
    EXPECT_EQ(own.activeId(), QStringLiteral("00000465"));
    // With the phonetic layout active, TypedText maps text through PhoneticToThaana. The next line
    // shows that the mapping really changes this word, so the equality here is not trivially true.
    EXPECT_EQ(own.TypedText(QStringLiteral("raajje")), PhoneticToThaana(QStringLiteral("raajje")));
    EXPECT_NE(own.TypedText(QStringLiteral("raajje")), QStringLiteral("raajje"));
    // Thaana and what the phonetic table leaves alone pass unchanged.
    EXPECT_EQ(own.TypedText(PhoneticToThaana(QStringLiteral("r"))), PhoneticToThaana(QStringLiteral("r")));
    EXPECT_EQ(own.TypedText(QStringLiteral(" ")), QStringLiteral(" "));

    ASSERT_TRUE(own.activateId(QStringLiteral("00000409")));
    EXPECT_FALSE(own.phoneticActive());
    EXPECT_EQ(own.TypedText(QStringLiteral("raajje")), QStringLiteral("raajje"));

    // Beside X groups without Dhivehi the phonetic layout comes last, and
    // choosing a group turns it off.
    auto groups = std::make_unique<FakeGroups>();
    // The raw pointer is kept before the unique_ptr is moved into KeyboardLayouts, so the test can
    // still read current afterwards.
    FakeGroups *fake = groups.get();
    fake->list = {group(0, "English (US)", 0x0409, "English"), group(1, "French", 0x040C, "French")};
    KeyboardLayouts mixed(std::move(groups));
    // The two X groups come first, with the phonetic layout appended last.
    ASSERT_EQ(mixed.layouts().size(), 3);
    EXPECT_TRUE(mixed.layouts().at(2).phonetic);
    // The active id starts as group 0's, because current starts at 0.
    EXPECT_EQ(mixed.activeId(), QStringLiteral("00000409"));
    ASSERT_TRUE(mixed.activate(mixed.layouts().at(2)));
    EXPECT_EQ(mixed.activeId(), QStringLiteral("00000465"));
    // Choosing group 1 locks it in the backend (fake->current becomes 1) and turns the phonetic
    // layout off.
    ASSERT_TRUE(mixed.activate(mixed.layouts().at(1)));
    EXPECT_FALSE(mixed.phoneticActive());
    EXPECT_EQ(fake->current, 1);
    EXPECT_EQ(mixed.activeId(), QStringLiteral("0000040C"));
    // displayName ignores the case of the hex letters: the lowercase 0000040c still finds French.
    EXPECT_EQ(mixed.displayName(QStringLiteral("0000040c")), QStringLiteral("French"));
    // An id that matches neither a group nor the phonetic layout fails.
    EXPECT_FALSE(mixed.activateId(QStringLiteral("00000419")));

    // With a Dhivehi group of the X server the program adds nothing.
    auto withDhivehi = std::make_unique<FakeGroups>();
    // The second group has language identifier 0x0465, the same as the phonetic layout's id.
    withDhivehi->list = {group(0, "English (US)", 0x0409, "English"), group(1, "Dhivehi", 0x0465, "Divehi")};
    KeyboardLayouts x(std::move(withDhivehi));
    EXPECT_EQ(x.layouts().size(), 2);
    // Here 00000465 selects X group 1 rather than a program layout, so phoneticActive stays false.
    ASSERT_TRUE(x.activateId(QStringLiteral("00000465")));
    EXPECT_FALSE(x.phoneticActive());
    EXPECT_EQ(x.active().group, 1);
}

} // namespace
} // namespace mirevo
