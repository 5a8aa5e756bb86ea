#include "LayoutTestSupport.h"

#include "engine/layout/LayoutBox.h"

#include <gtest/gtest.h>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

// List numbers at the ends of the number range: counting stops at the
// largest number instead of wrapping, and numbers no Roman numeral or
// letter can show fall back to decimal.
TEST(LayoutMarkers, NumbersAtTheEndsOfTheRange)
{
    struct Case {
        const char *list;
        const char *expected; // the markers, one per item
    } cases[] = {
        {"<ol start=2147483646><li>a<li>b<li>c</ol>", "2147483646.|2147483647.|2147483647."},
        {"<ol><li value=2147483647>a<li>b</ol>", "2147483647.|2147483647."},
        {"<ol start=-2147483648><li>a<li>b</ol>", "-2147483648.|-2147483647."},
        {"<ol start=3998 style='list-style-type:upper-roman'><li>a<li>b<li>c</ol>", "MMMCMXCVIII.|MMMCMXCIX.|4000."},
        {"<ol start=2147483647 style='list-style-type:lower-roman'><li>a</ol>", "2147483647."},
        {"<ol start=0 style='list-style-type:lower-roman'><li>a<li>b</ol>", "0.|i."},
        {"<ol start=-1 style='list-style-type:lower-alpha'><li>a<li>b<li>c</ol>", "-1.|0.|a."},
        {"<ol start=2147483647 style='list-style-type:upper-alpha'><li>a</ol>", "FXSHRXW."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        LaidOut l(QString::fromLatin1(c.list));
        QStringList markers;
        for (Element *li : l.doc->getElementsByTagName(u"li")) {
            const layout::LayoutBox *box = l.view->layout().boxFor(li);
            ASSERT_TRUE(box);
            markers << box->marker;
        }
        EXPECT_EQ(markers.join(u'|').toStdString(), c.expected);
    }
}
