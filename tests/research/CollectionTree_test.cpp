// The collection tree: text dropped from other programs, entries moved and
// copied within it, editing in place, what a drag of entries carries.

#include "research/collection/CollectionFile.h"
#include "research/collection/CollectionTree.h"

#include <QApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

// Shows a 300 x 400 tree holding x and y unless other entries are given, and waits until it is
// exposed so item rectangles are valid.
struct TreeFixture {
    CollectionTree tree;
    TreeFixture(const QStringList &entries = {QStringLiteral("x"), QStringLiteral("y")})
    {
        tree.resize(300, 400);
        tree.SetEntries(entries);
        tree.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    QTreeWidgetItem *entry(int i) const { return tree.topLevelItem(i); }
    // Drops text from another program at a point of the viewport.
    Qt::DropAction dropText(const QString &text, const QPoint &at)
    {
        QMimeData data;
        data.setText(text);
        // Sends a drag enter and then the drop to the viewport, as a drag from another program
        // would; the result is the drop action if accepted, otherwise IgnoreAction.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    // upperQuarter is one pixel below an item's top and lowerHalf two above its bottom, so drops
    // land clearly before or after that item.
    QPoint upperQuarter(int i) const { return tree.visualItemRect(entry(i)).topLeft() + QPoint(10, 1); }
    QPoint lowerHalf(int i) const { return tree.visualItemRect(entry(i)).bottomLeft() + QPoint(10, -2); }
};

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace

TEST(CollectionTree, DroppedTextIsCutIntoEntriesPlacedByTheDropPosition)
{
    // Tabs, line breaks and blank or space-only lines separate entries and surrounding spaces are
    // trimmed, so this text gives a, b and c.
    const QString text = QStringLiteral("a\tb\r\n\n  \nc ");
    {
        TreeFixture t;
        // A drop in the lower half of x inserts after it, reports a copy and makes the last
        // inserted entry, c at index 3, current.
        EXPECT_EQ(t.dropText(text, t.lowerHalf(0)), Qt::CopyAction);
        EXPECT_EQ(t.tree.Entries(), list({"x", "a", "b", "c", "y"}));
        EXPECT_EQ(t.tree.currentItem(), t.entry(3));
    }
    {
        TreeFixture t;
        // In the upper quarter of y the text goes before y, the same result as below x; at the top
        // of the first entry it becomes the new first entry.
        t.dropText(text, t.upperQuarter(1));
        EXPECT_EQ(t.tree.Entries(), list({"x", "a", "b", "c", "y"}));
        t.dropText(QStringLiteral("first"), t.upperQuarter(0));
        EXPECT_EQ(t.tree.Entries().first(), QStringLiteral("first"));
    }
    {
        // Below the entries: at the end.
        TreeFixture t;
        // Five pixels above the viewport's bottom lies below every entry; a drop there appends
        // even though x is current.
        const QPoint blank(10, t.tree.viewport()->height() - 5);
        t.tree.setCurrentItem(t.entry(0));
        t.dropText(QStringLiteral("end"), blank);
        EXPECT_EQ(t.tree.Entries(), list({"x", "y", "end"}));
        t.dropText(QStringLiteral("p\nq"), blank);
        EXPECT_EQ(t.tree.Entries(), list({"x", "y", "end", "p", "q"}));
        // Text holding only whitespace is accepted as a copy yet adds nothing.
        EXPECT_EQ(t.dropText(QStringLiteral("\t\r\n "), blank), Qt::CopyAction);
        EXPECT_EQ(t.tree.Entries().size(), 5);
    }
    {
        // With an empty tree the drop point does not matter and the entries appear in their text
        // order.
        TreeFixture t{QStringList()};
        t.dropText(text, QPoint(10, 10));
        EXPECT_EQ(t.tree.Entries(), list({"a", "b", "c"}));
    }
}

TEST(CollectionTree, EntriesMoveAndCopyWithinTheTree)
{
    TreeFixture t(list({"a", "b", "c", "d", "e"}));
    auto at = [&](int i) { return t.entry(i); };
    // Moving d and a after c places them in tree order, a then d, whatever order they are listed
    // in, and leaves both selected.
    t.tree.MoveEntries({at(3), at(0)}, at(2), CollectionTree::Attach::After);
    EXPECT_EQ(t.tree.Entries(), list({"b", "c", "a", "d", "e"}));
    EXPECT_EQ(t.tree.selectedItems().size(), 2);
    t.tree.MoveEntries({at(4)}, at(0), CollectionTree::Attach::Before);
    EXPECT_EQ(t.tree.Entries(), list({"e", "b", "c", "a", "d"}));
    // Onto itself: nothing moves.
    t.tree.MoveEntries({at(2)}, at(2), CollectionTree::Attach::After);
    EXPECT_EQ(t.tree.Entries(), list({"e", "b", "c", "a", "d"}));
    // A null target with After moves e and b to the end, giving c a d e b, and the current item
    // becomes b at index 4.
    t.tree.MoveEntries({at(0), at(1)}, nullptr, CollectionTree::Attach::After);
    EXPECT_EQ(t.tree.currentItem(), at(4));

    // A copy (Ctrl, or from another view's tree) keeps the originals.
    TreeFixture other(list({"1", "2"}));
    // AddEntries inserts the given texts after the first entry, in the order given.
    other.tree.AddEntries({QStringLiteral("e"), QStringLiteral("b")}, other.entry(0), CollectionTree::Attach::After);
    EXPECT_EQ(other.tree.Entries(), list({"1", "e", "b", "2"}));

    // What a drag of entries carries, in tree order.
    std::unique_ptr<QMimeData> data(t.tree.EntriesMimeData({at(1), at(0)}));
    QStringList carried;
    ASSERT_TRUE(CollectionFile::Decode(data->data(QLatin1String(CollectionTree::EntriesMimeType)), carried));
    EXPECT_EQ(carried, QStringList({t.tree.Entries().at(0), t.tree.Entries().at(1)}));
    EXPECT_EQ(data->text(), carried.join(u'\n'));
    EXPECT_TRUE(data->html().startsWith(QStringLiteral("<p>")));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/csv")));
}

TEST(CollectionTree, EditingInPlaceTakesSeveralLines)
{
    TreeFixture t(list({"short"}));
    // The one-line height is kept to check later that the row grows once the entry has two lines.
    const int oneLine = t.tree.visualItemRect(t.entry(0)).height();
    t.tree.setCurrentItem(t.entry(0));
    t.tree.editItem(t.entry(0));
    auto *editor = t.tree.findChild<QPlainTextEdit *>(QStringLiteral("entryeditor"));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("one"));
    // Shift+Return adds a line break in the editor, while plain Return ends editing and stores the
    // text.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor, QStringLiteral("two"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(t.tree.Entries(), list({"one\ntwo"}));
    // The row height updates later, so the test waits up to two seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.tree.visualItemRect(t.entry(0)).height() > oneLine; }, 2000));

    // An entry without text shows "(Empty)".
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    t.tree.editItem(t.entry(0));
    editor = t.tree.findChild<QPlainTextEdit *>(QStringLiteral("entryeditor"));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    // The stored entry is an empty string; only its displayed text differs.
    EXPECT_EQ(t.tree.Entries(), QStringList{QString()});
    EXPECT_EQ(t.entry(0)->text(0), QStringLiteral("(Empty)"));

    t.tree.SetEntries(list({"a", "b", "c"}));
    t.entry(0)->setSelected(true);
    t.entry(2)->setSelected(true);
    // DeleteAction removes only the selected a and c; DeleteAllAction then clears the tree.
    t.tree.DeleteAction->trigger();
    EXPECT_EQ(t.tree.Entries(), list({"b"}));
    t.tree.DeleteAllAction->trigger();
    EXPECT_EQ(t.tree.topLevelItemCount(), 0);
}
