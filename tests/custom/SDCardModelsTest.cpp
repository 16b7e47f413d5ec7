// The SD-card explorer's nodes and table model on trees built in the test, the tree model's own rows before any
// listing, and the plug-in's QML types in an engine. Item-model testers watch the models throughout.
#include "FileSystemModel.h"
#include "FileSystemNode.h"
#include "FileSystemTableModel.h"
#include "SDCardExplorer.h"

#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Indexes of any column, which the tree's own index() does not hand out (it has one column).
class ProbeModel : public FileSystemModel
{
public:
    // Borrows the internal pointer of the column 0 index, so data() meets the same node whichever
    // column is asked for. createIndex() is protected in QAbstractItemModel, which is why this
    // takes a subclass. For a row that does not exist the result is an invalid index, not one with
    // a stale pointer.
    QModelIndex cell(int row, int column, const QModelIndex &parent = {}) const
    {
        const QModelIndex first = index(row, 0, parent);
        return first.isValid() ? createIndex(row, column, first.internalPointer()) : QModelIndex();
    }
};

// Only root is held by a smart pointer; the other nodes are handed to their parent by
// appendChild() and used through raw pointers, which must not be touched after their node is
// removed. The cases declare the Tree before the table model, so the table is destroyed first,
// while its nodes still exist.
struct Tree
{
    std::unique_ptr<FileSystemNode> root = std::make_unique<FileSystemNode>(QStringLiteral("Root"), true);
    // The one child of root and the parent for the entries of the cases. Root itself has an empty
    // path, this node has "/", so a child "APM" comes out as "/APM".
    FileSystemNode *slash = nullptr;

    Tree()
    {
        slash = new FileSystemNode(QStringLiteral("/"), true);
        root->appendChild(slash);
    }
    // The parent decides the position, so use the returned pointer and do not count calls to find
    // a node: adding directory "b", file "a" and directory "A" gives the order A, b, a. The size
    // is left at 0 for directories.
    static FileSystemNode *add(FileSystemNode *parent, const QString &name, bool isDir, quint64 size = 0)
    {
        auto *node = new FileSystemNode(name, isDir, size);
        parent->appendChild(node);
        return node;
    }
};

// Reads in child order, the order in which the table numbers its rows.
QStringList names(const FileSystemNode *node)
{
    QStringList list;
    for (int i = 0; i < node->childCount(); ++i) {
        list << node->child(i)->fileName();
    }
    return list;
}

// Goes through toString(), so an invalid variant and an empty text look alike here. A case that
// cares about the difference checks isValid() itself.
QStringList tableColumn(const FileSystemTableModel &table, int column)
{
    QStringList list;
    for (int row = 0; row < table.rowCount(); ++row) {
        list << table.data(table.index(row, column)).toString();
    }
    return list;
}

} // namespace

// Each case builds its own tree and models and the class has no fields, so cases can run alone or
// in another order. A slot ending in _data supplies the rows for the slot of the same name without
// the ending.
class SDCardModelsTest : public QObject
{
    Q_OBJECT

private slots:
    void filePaths();
    void childOrder();
    void typeText_data();
    void typeText();
    void formatFileSize_data();
    void formatFileSize();
    void selectionSummary();
    void exclusiveAndAddedSelection();
    void selectionOutsideTheTable();
    void switchingDirectoryDeselects();
    void tableData();
    void rowsAnnounced();
    void renamedChildSortedAtNextAppend();
    void treeBeforeAnyListing();
    void treeDataRoles();
    void qmlTypes();
};

void SDCardModelsTest::filePaths()
{
    Tree tree;
    FileSystemNode *apm = Tree::add(tree.slash, QStringLiteral("APM"), true);
    FileSystemNode *logs = Tree::add(apm, QStringLiteral("LOGS"), true);
    // Root adds nothing to a path and "/" adds no second slash for its children, hence "/APM" and
    // not "//APM".
    QCOMPARE(tree.root->filePath(), QString());
    QCOMPARE(tree.slash->filePath(), QStringLiteral("/"));
    QCOMPARE(apm->filePath(), QStringLiteral("/APM"));
    QCOMPARE(logs->filePath(), QStringLiteral("/APM/LOGS"));
    QCOMPARE(logs->row(), 0);
    // Root has no parent to be listed in, yet its row is 0. The -1 below is kept for a node whose
    // parent does not list it.
    QCOMPARE(tree.root->row(), 0);
    // A node that names a parent which does not list it.
    FileSystemNode stray(QStringLiteral("x"), false, 0, apm);
    // The node was given apm as parent but was not appended, so it has no row there, while its
    // path still runs through apm.
    QCOMPARE(stray.row(), -1);
    QCOMPARE(stray.filePath(), QStringLiteral("/APM/x"));

    // A renamed directory takes its descendants' paths along.
    QSignalSpy pathChanged(logs, &FileSystemNode::filePathChanged);
    // The rename is made on apm and the signal is watched on logs one level below, so a count of 1
    // shows both that the change travels down and that it is not announced twice.
    apm->setFileName(QStringLiteral("SYS"));
    QCOMPARE(apm->filePath(), QStringLiteral("/SYS"));
    QCOMPARE(logs->filePath(), QStringLiteral("/SYS/LOGS"));
    QCOMPARE(pathChanged.size(), 1);
    // The parent has one child, so -1 and 1 are the nearest positions on either side of the valid
    // range; both give null.
    QVERIFY(!tree.slash->child(-1));
    QVERIFY(!tree.slash->child(1));
}

void SDCardModelsTest::childOrder()
{
    Tree tree;
    Tree::add(tree.slash, QStringLiteral("b"), true);
    Tree::add(tree.slash, QStringLiteral("a"), false);
    Tree::add(tree.slash, QStringLiteral("A"), true);
    // Directories come ahead of files, and names are sorted within each group: the file "a" is
    // last although it would sort before "b".
    QCOMPARE(names(tree.slash), (QStringList{"A", "b", "a"}));
    QCOMPARE(tree.slash->dirCount(), 2);
    // A directory and a file of one name live side by side; removal takes the first in child order.
    QPointer<FileSystemNode> directory = Tree::add(tree.slash, QStringLiteral("a"), true);
    QCOMPARE(tree.slash->dirCount(), 3);
    // The three directories fill rows 0 to 2 and the file has row 3. How "A" and "a" are ordered
    // between themselves is left open, so the check is only that the new node landed in the
    // directory group.
    QVERIFY(directory->row() < 3);
    QVERIFY(tree.slash->findChild(QStringLiteral("a"), false) != tree.slash->findChild(QStringLiteral("a"), true));
    QSignalSpy count(tree.slash, &FileSystemNode::childCountChanged);
    // Removal goes by name alone. Both a directory and a file match "a", and the directory is
    // ahead, so it is deleted and the file stays.
    tree.slash->removeChild(QStringLiteral("a"));
    QVERIFY(directory.isNull());
    QCOMPARE(names(tree.slash), (QStringList{"A", "b", "a"}));
    QCOMPARE(count.size(), 1);
    tree.slash->removeChild(QStringLiteral("none"));
    // An unknown name leaves the count as it was and sends no signal.
    QCOMPARE(count.size(), 1);
}

void SDCardModelsTest::typeText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<QString>("type");
    QTest::newRow("log") << "flight.BIN" << false << "BIN file";
    // For a file the type is the text after the last dot followed by " file", with the case of the
    // letters kept.
    QTest::newRow("two dots") << "archive.tar.gz" << false << "gz file";
    // Without a dot there is no extension and the type is empty. With a trailing dot, as in the
    // next row, the extension is empty but the word remains, which leaves a leading space.
    QTest::newRow("no dot") << "README" << false << "";
    QTest::newRow("trailing dot") << "name." << false << " file";
    QTest::newRow("directory") << "APM" << true << "Directory";
    // The directory flag wins over the name, so the dot in "a.b" is not read as an extension.
    QTest::newRow("dotted directory") << "a.b" << true << "Directory";
}

void SDCardModelsTest::typeText()
{
    QFETCH(QString, name);
    QFETCH(bool, isDir);
    QFETCH(QString, type);
    // A node without a parent is enough, as the type is expected to follow from the name and the
    // flag alone.
    QCOMPARE(FileSystemNode(name, isDir).type(), type);
}

// A unit is 1024 of the one before it and the text has two decimals. For example, 1536 / 1024 =
// 1.5 reads "1.50 KB".
void SDCardModelsTest::formatFileSize_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << quint64(0) << "0.00 B";
    // The last value before the step to the next unit: 1023 is still below 1024, so it stays in
    // bytes.
    QTest::newRow("below a KB") << quint64(1023) << "1023.00 B";
    QTest::newRow("one KB") << quint64(1024) << "1.00 KB";
    QTest::newRow("KB and a half") << quint64(1536) << "1.50 KB";
    QTest::newRow("one MB") << quint64(1048576) << "1.00 MB";
    QTest::newRow("one GB") << (quint64(1) << 30) << "1.00 GB";
    // TB is the largest unit, so the number grows instead: 2^51 / 2^40 = 2^11 = 2048. The shift is
    // done on a quint64 because it would overflow a 32-bit int.
    QTest::newRow("beyond 1024 TB") << (quint64(1) << 51) << "2048.00 TB";
}

void SDCardModelsTest::formatFileSize()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(FileSystemTableModel::formatFileSize(bytes), text);
}

void SDCardModelsTest::selectionSummary()
{
    Tree tree;
    // Sorted, the rows are LOGS (0), big.bin (1) and small.bin (2); the row numbers below rely on
    // this and not on the order of the add() calls.
    Tree::add(tree.slash, QStringLiteral("big.bin"), false, 1024);
    Tree::add(tree.slash, QStringLiteral("small.bin"), false, 512);
    Tree::add(tree.slash, QStringLiteral("LOGS"), true);
    FileSystemTableModel table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.setCurrentNode(tree.slash);
    // Right after the directory is set the text is empty. Once a selection has been made and taken
    // back it reads "0.00 B" instead, as checked further down.
    QCOMPARE(table.selectedFileSize(), QString());

    QSignalSpy count(&table, &FileSystemTableModel::selectedCountChanged);
    // The third argument false adds the row to the selection instead of replacing it. Both calls
    // change the count, hence two signals, and 1024 + 512 = 1536 bytes read as "1.50 KB".
    table.setIsSelected(1, true, false);
    table.setIsSelected(2, true, false);
    QCOMPARE(table.selectedCount(), 2);
    QCOMPARE(table.selectedFileSize(), QStringLiteral("1.50 KB"));
    QCOMPARE(count.size(), 2);
    // With several rows selected, path and name are those of the first selected row in row order:
    // big.bin here, and LOGS once row 0 joins.
    QCOMPARE(table.selectedFilePath(), QStringLiteral("/big.bin"));
    QCOMPARE(table.selectedFileName(), QStringLiteral("big.bin"));

    // A selected directory has no size.
    table.setIsSelected(0, true, false);
    QCOMPARE(table.selectedCount(), 3);
    QCOMPARE(table.selectedFileSize(), QString());
    QCOMPARE(table.selectedFileName(), QStringLiteral("LOGS"));

    table.selectedAll(false);
    QCOMPARE(table.selectedCount(), 0);
    QCOMPARE(table.selectedFileSize(), QStringLiteral("0.00 B"));
    QCOMPARE(table.selectedFilePath(), QString());

    // A size change reaches the table as changed data.
    table.selectedAll(true);
    QCOMPARE(table.selectedCount(), 3);
    // Created after selectedAll(), so signals from the selection are not counted. The size change
    // is expected as one layoutChanged, and 4096 / 1024 gives the "4.00 KB" in the size column.
    QSignalSpy layout(&table, &QAbstractItemModel::layoutChanged);
    tree.slash->child(1)->setSize(4096);
    QCOMPARE(layout.size(), 1);
    QCOMPARE(table.data(table.index(1, 1)).toString(), QStringLiteral("4.00 KB"));
}

void SDCardModelsTest::exclusiveAndAddedSelection()
{
    Tree tree;
    for (const char *name : {"a", "b", "c"}) {
        Tree::add(tree.slash, QLatin1String(name), false, 10);
    }
    FileSystemTableModel table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.setCurrentNode(tree.slash);
    // Reads the flags from the nodes and not through the table, so it also notices a row that the
    // table would report differently.
    const auto selected = [&tree]() {
        QList<int> rows;
        for (int i = 0; i < tree.slash->childCount(); ++i) {
            if (tree.slash->child(i)->isSelected()) {
                rows << i;
            }
        }
        return rows;
    };
    // Without a third argument a call is exclusive: selecting row 1 drops row 0, so only row 1 is
    // left after the two calls.
    table.setIsSelected(0, true);
    table.setIsSelected(1, true);
    QCOMPARE(selected(), QList<int>{1});
    table.setIsSelected(0, true, false);
    QCOMPARE(selected(), (QList<int>{0, 1}));
    QCOMPARE(table.selectedCount(), 2);
    // Exclusive deselection of a selected row leaves nothing selected.
    table.setIsSelected(1, false);
    // The call named row 1 only, but its exclusive mode cleared row 0 as well.
    QCOMPARE(selected(), QList<int>());
    QCOMPARE(table.data(table.index(0, 0), FileSystemTableModel::kIsSelectedRole), QVariant(false));
}

void SDCardModelsTest::selectionOutsideTheTable()
{
    Tree tree;
    for (const char *name : {"a", "b", "c"}) {
        Tree::add(tree.slash, QLatin1String(name), false, 10);
    }
    FileSystemTableModel table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Without a directory nothing happens at all.
    table.setIsSelected(0, true);
    // With no current directory there are no nodes to change; both calls return without effect and
    // the path and name stay empty.
    table.selectedAll(true);
    QCOMPARE(table.filePath(), QString());
    QCOMPARE(table.selectedFileName(), QString());

    table.setCurrentNode(tree.slash);
    // Selected before the spies exist, so their counts start at zero and row 0 is there to be lost
    // if an invalid row were to clear the selection.
    table.setIsSelected(0, true);
    QSignalSpy layout(&table, &QAbstractItemModel::layoutChanged);
    QSignalSpy data(&table, &QAbstractItemModel::dataChanged);
    QSignalSpy count(&table, &FileSystemTableModel::selectedCountChanged);
    QSignalSpy size(&table, &FileSystemTableModel::selectedFileSizeChanged);
    // The table has rows 0 to 2. Both calls are exclusive, so a row outside that range has to be
    // turned away before the other rows are deselected.
    table.setIsSelected(5, true);
    table.setIsSelected(-1, true);
    // The state it has, without exclusion, changes nothing either.
    table.setIsSelected(0, true, false);
    QVERIFY(layout.isEmpty() && data.isEmpty() && count.isEmpty() && size.isEmpty());
    QCOMPARE(table.selectedCount(), 1);
}

void SDCardModelsTest::switchingDirectoryDeselects()
{
    Tree tree;
    FileSystemNode *a = Tree::add(tree.slash, QStringLiteral("A"), true);
    FileSystemNode *b = Tree::add(tree.slash, QStringLiteral("B"), true);
    Tree::add(a, QStringLiteral("one"), false, 1);
    Tree::add(a, QStringLiteral("two"), false, 2);
    Tree::add(b, QStringLiteral("three"), false, 3);
    FileSystemTableModel table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.setCurrentNode(a);
    table.selectedAll(true);
    QCOMPARE(table.selectedCount(), 2);
    QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&table, &QAbstractItemModel::layoutChanged);
    table.setCurrentNode(b);
    // Two rows lose their selection and the directory changes, but the table announces this with a
    // single reset and a single layoutChanged.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(layout.size(), 1);
    // The selection flag lives in the nodes, which outlast the switch. If it were not cleared, the
    // files would still be selected when the user came back to the directory.
    QVERIFY(!a->child(0)->isSelected() && !a->child(1)->isSelected());
    QCOMPARE(table.selectedCount(), 0);
    QCOMPARE(table.selectedFileSize(), QString());
    QCOMPARE(tableColumn(table, 0), QStringList{"three"});
    QCOMPARE(table.filePath(), QStringLiteral("/B"));
    // The same directory again: nothing.
    table.setCurrentNode(b);
    QCOMPARE(reset.size(), 1);
    // The directory left sends nothing to the table any more.
    Tree::add(a, QStringLiteral("zzz"), false, 1);
    // The table has to stop listening to a directory when it leaves it: "zzz" went into A, so the
    // row count is still that of B.
    QCOMPARE(table.rowCount(), 1);
    table.setCurrentNode(nullptr);
    QCOMPARE(table.rowCount(), 0);
    // Without a directory even the columns are gone; with one there are three, also when it is
    // empty of rows.
    QCOMPARE(table.columnCount(), 0);
}

void SDCardModelsTest::tableData()
{
    Tree tree;
    Tree::add(tree.slash, QStringLiteral("LOGS"), true);
    Tree::add(tree.slash, QStringLiteral("params.parm"), false, 1024);
    Tree::add(tree.slash, QStringLiteral("notes"), false, 10);
    FileSystemTableModel table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(table.rowCount(), 0);
    // The index is invalid here because there are no rows yet, and the answer is a valid variant
    // holding an empty text.
    QCOMPARE(table.data(table.index(0, 0)), QVariant(QString()));
    table.setCurrentNode(tree.slash);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.columnCount(), 3);
    // The table is flat, so a cell has no rows below it.
    QCOMPARE(table.rowCount(table.index(0, 0)), 0);
    QCOMPARE(tableColumn(table, 0), (QStringList{"LOGS", "notes", "params.parm"}));
    // A directory shows an empty size and not "0.00 B". In the next column "notes" has an empty
    // type because its name has no dot.
    QCOMPARE(tableColumn(table, 1), (QStringList{"", "10.00 B", "1.00 KB"}));
    QCOMPARE(tableColumn(table, 2), (QStringList{"Directory", "", "parm file"}));
    // The empty size of the directory is a valid variant, which tableColumn() could not tell from
    // an invalid one.
    QVERIFY(table.data(table.index(0, 1)).isValid());
    QCOMPARE(table.data(table.index(0, 0), FileSystemTableModel::IsDirRole), QVariant(true));
    QCOMPARE(table.data(table.index(2, 2), FileSystemTableModel::IsDirRole), QVariant(false));
    // The plain number is used on purpose beside the named role: 10 is what roleNames() below
    // publishes as "isSelected", and it is also the number of Qt::CheckStateRole.
    QCOMPARE(table.data(table.index(2, 0), 10), QVariant(false));
    table.setIsSelected(2, true);
    QCOMPARE(table.data(table.index(2, 0), 10), QVariant(true));
    // A role the table does not serve gives an invalid variant, unlike an index outside the table,
    // which gives an empty text.
    QVERIFY(!table.data(table.index(1, 0), Qt::ToolTipRole).isValid());
    // Outside the table: the empty text.
    QCOMPARE(table.data(table.index(7, 0)), QVariant(QString()));
    QCOMPARE(table.data(table.index(0, 3)), QVariant(QString()));
    QCOMPARE(table.data(QModelIndex()), QVariant(QString()));
    QCOMPARE(table.roleNames(), (QHash<int, QByteArray>{{0, "display"}, {10, "isSelected"}, {257, "isDir"}}));
    QCOMPARE(int(FileSystemTableModel::IsDirRole), 257);
}

void SDCardModelsTest::rowsAnnounced()
{
    Tree tree;
    FileSystemTableModel table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.setCurrentNode(tree.slash);
    // The spies come after setCurrentNode(), so they hold only what the later changes to the tree
    // announce.
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&table, &QAbstractItemModel::rowsRemoved);
    Tree::add(tree.slash, QStringLiteral("m.txt"), false, 1);
    FileSystemNode *dir = Tree::add(tree.slash, QStringLiteral("DIR"), true);
    Tree::add(tree.slash, QStringLiteral("a.txt"), false, 1);
    // This goes below DIR, whose children the table does not show, so the count of insertions
    // stays at 3.
    Tree::add(dir, QStringLiteral("inner"), false, 1);
    QCOMPARE(inserted.size(), 3);
    // Argument 1 of rowsInserted is the first new row. "m.txt" enters an empty table at 0, and
    // "a.txt" later goes to 1, between DIR and "m.txt".
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(1).at(1).toInt(), 0); // the directory goes ahead of the file
    QCOMPARE(inserted.at(2).at(1).toInt(), 1);
    QCOMPARE(tableColumn(table, 0), (QStringList{"DIR", "a.txt", "m.txt"}));

    // Points at "m.txt". It moves from row 2 to row 1 when DIR goes, and turns invalid when its
    // own row is removed.
    QPersistentModelIndex kept = table.index(2, 0);
    QPointer<FileSystemNode> inner = dir->child(0);
    tree.slash->removeChild(QStringLiteral("DIR"));
    // Removing a directory deletes what is below it too, so raw pointers into its subtree are dead
    // from here on.
    QVERIFY(inner.isNull());
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(kept.row(), 1);
    QCOMPARE(kept.data().toString(), QStringLiteral("m.txt"));

    tree.slash->removeAllChildren();
    QCOMPARE(removed.size(), 2);
    // Clearing the directory is announced as one removal that spans rows 0 to 1, not as one signal
    // per row.
    QCOMPARE(removed.at(1).at(1).toInt(), 0);
    QCOMPARE(removed.at(1).at(2).toInt(), 1);
    QVERIFY(!kept.isValid());
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.selectedFileSize(), QStringLiteral("0.00 B"));
}

void SDCardModelsTest::renamedChildSortedAtNextAppend()
{
    Tree tree;
    FileSystemNode *a = Tree::add(tree.slash, QStringLiteral("a.txt"), false, 1);
    Tree::add(tree.slash, QStringLiteral("m.txt"), false, 1);
    FileSystemTableModel table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.setCurrentNode(tree.slash);
    // Follows "a.txt" through the rename and the sort, which is only possible if the table moves
    // its persistent indexes along with the rows.
    QPersistentModelIndex renamed = table.index(0, 0);
    a->setFileName(QStringLiteral("z.txt"));
    // It keeps its place until the next child arrives.
    QCOMPARE(tableColumn(table, 0), (QStringList{"z.txt", "m.txt"}));
    QCOMPARE(a->filePath(), QStringLiteral("/z.txt"));
    Tree::add(tree.slash, QStringLiteral("b.txt"), false, 1);
    // The append sorts the older children as well: "b.txt" takes row 0 and "z.txt" passes "m.txt"
    // to end at row 2.
    QCOMPARE(tableColumn(table, 0), (QStringList{"b.txt", "m.txt", "z.txt"}));
    QCOMPARE(renamed.row(), 2);
    QCOMPARE(renamed.data().toString(), QStringLiteral("z.txt"));
}

void SDCardModelsTest::treeBeforeAnyListing()
{
    FileSystemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Even an unused model has one row, the "/" node, so a view has something to start from.
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 1);
    const QModelIndex slash = model.index(0, 0);
    QVERIFY(slash.isValid());
    QCOMPARE(slash.data(FileSystemModel::FilePathRole).toString(), QStringLiteral("/"));
    // The node has a root above it, but the model does not show that root: "/" is a top-level row
    // and its parent index is invalid.
    QVERIFY(!model.parent(slash).isValid());
    QCOMPARE(model.rowCount(slash), 0);
    QVERIFY(!model.index(1, 0).isValid());
    QVERIFY(!model.index(0, 1).isValid());
    QCOMPARE(model.flags(slash), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!model.currentIndex().isValid());
    QVERIFY(!model.currentHasChildren());
    QCOMPARE(model.currentSelectedList(true), QStringList());
    // The refusal comes back as the return value, and the table is still without a directory
    // afterwards.
    QVERIFY(!model.listDirectory(QStringLiteral("/")));
    QVERIFY(!model.tableModel()->currentNode());
    // QObject::parent() is named in full to ask for the owning object and not for the parent of an
    // index.
    QCOMPARE(model.tableModel()->QObject::parent(), &model);

    // The current index names the table's directory; an index of another model names none.
    QSignalSpy current(&model, &FileSystemModel::currentIndexChanged);
    model.setCurrentIndex(slash);
    model.setCurrentIndex(model.index(0, 0));
    QCOMPARE(current.size(), 1);
    QCOMPARE(model.tableModel()->filePath(), QStringLiteral("/"));
    FileSystemModel other;
    model.setCurrentIndex(other.index(0, 0));
    QVERIFY(!model.tableModel()->currentNode());
    model.setCurrentIndex(QModelIndex());
    // Setting the same index twice counted once. The index of the other model and then the invalid
    // one each count as a change, even though the table is empty after both.
    QCOMPARE(current.size(), 3);

    QSignalSpy root(&model, &FileSystemModel::rootIndexChanged);
    model.setRootIndex(slash);
    model.setRootIndex(slash);
    QCOMPARE(root.size(), 1);
    QCOMPARE(model.rootIndex(), slash);

    const QHash<int, QByteArray> roles = model.roleNames();
    QCOMPARE(roles.value(Qt::DecorationRole), QByteArray("fileIcon"));
    QCOMPARE(roles.value(Qt::DisplayRole), QByteArray("display"));
    // The model's own roles start at 257, which is Qt::UserRole + 1, and QML delegates use them by
    // these names.
    QCOMPARE(roles.value(257), QByteArray("filePath"));
    QCOMPARE(roles.value(258), QByteArray("fileName"));
    QCOMPARE(roles.value(259), QByteArray("filePermissions"));
    QCOMPARE(roles.value(260), QByteArray("isDir"));
    // Four headers are served although columnCount() is 1; section 4 is the first without a text.
    const QStringList headers{model.headerData(0, Qt::Horizontal).toString(), model.headerData(1, Qt::Horizontal).toString(),
                              model.headerData(2, Qt::Horizontal).toString(), model.headerData(3, Qt::Horizontal).toString()};
    QCOMPARE(headers, (QStringList{"Name", "Size", "Type", "Date Modified"}));
    QVERIFY(!model.headerData(4, Qt::Horizontal).isValid());
    // Row headers count from 1, as the default of QAbstractItemModel does.
    QCOMPARE(model.headerData(0, Qt::Vertical), QVariant(1));
}

void SDCardModelsTest::treeDataRoles()
{
    ProbeModel model;
    const QModelIndex slash = model.index(0, 0);
    QCOMPARE(model.data(slash), QVariant(QStringLiteral("/")));
    QCOMPARE(model.data(slash, Qt::EditRole), QVariant(QStringLiteral("/")));
    // The size column of the tree gives the raw number, where the table model gives a formatted
    // text.
    QCOMPARE(model.data(model.cell(0, 1)), QVariant(qint64(0)));
    QCOMPARE(model.data(model.cell(0, 2)).toString(), QStringLiteral("Directory"));
    QCOMPARE(model.data(model.cell(0, 3)), QVariant(QString()));
    // This has to come before the call that logs the warning. Qt Test also fails the case if the
    // announced message does not appear.
    QTest::ignoreMessage(QtWarningMsg, "data: invalid display value column 4");
    QVERIFY(!model.data(model.cell(0, 4)).isValid());
    QVERIFY(!model.data(slash, Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!model.data(model.cell(0, 1), Qt::DecorationRole).isValid());
    // 130 is 0x80 + 0x02, Qt::AlignVCenter with Qt::AlignRight, so that sizes line up on the
    // right.
    QCOMPARE(model.data(model.cell(0, 1), Qt::TextAlignmentRole), QVariant(130));
    QVERIFY(!model.data(slash, Qt::TextAlignmentRole).isValid());
    QCOMPARE(model.data(slash, 257), QVariant(QStringLiteral("/")));
    QCOMPARE(model.data(slash, 258), QVariant(QStringLiteral("/")));
    // 0x6000 is 0x4000 + 0x2000, QFileDevice::ReadOwner with WriteOwner.
    QCOMPARE(model.data(slash, 259), QVariant(0x6000));
    QCOMPARE(model.data(slash, 260), QVariant(true));
    QVERIFY(!model.data(slash, Qt::ToolTipRole).isValid());
    // An index of another model, even with a pointer of this one, is refused.
    FileSystemModel other;
    QVERIFY(!model.data(other.index(0, 0)).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
}

void SDCardModelsTest::qmlTypes()
{
    // Declared first and so destroyed last: the plug-in, the components and the objects created
    // from them all go before the engine.
    QQmlEngine engine;
    SDCardExplorer plugin;
    QCOMPARE(plugin.pluginName(), QStringLiteral("SDCardExplorer"));
    QCOMPARE(plugin.displayName(), QStringLiteral("SD卡资源管理器插件"));
    QCOMPARE(plugin.description(), QStringLiteral("这是一个SD卡资源管理器插件"));
    QCOMPARE(plugin.version(), QStringLiteral("1.0.0"));
    QVERIFY(plugin.initialize());
    // A null engine is turned down through the return value; the call after it registers the types
    // for real.
    QVERIFY(!plugin.registerQmlTypes(nullptr, QString(), 1, 0, QString()));
    QVERIFY(plugin.registerQmlTypes(&engine, QString(), 1, 0, QString()));
    FileSystemModel *own = plugin.fileSystemModel();
    // Repeated calls return one and the same model, which the plug-in owns.
    QCOMPARE(plugin.fileSystemModel(), own);
    QCOMPARE(own->QObject::parent(), &plugin);

    QQmlComponent component(&engine);
    // One document touches both modules. "created" makes a new model by its type, while "plugin"
    // and "core" are read as ready objects by their bare names. The qrc address only labels the
    // text in error messages; nothing is loaded from it.
    component.setData("import QtQml\nimport Morvane.Plugins.QmlModes 1.0\nimport Zavolta 1.0 as Core\n"
                      "QtObject {\n"
                      "  property var created: FileSystemModel { }\n"
                      "  property var table: created.tableModel()\n"
                      "  property var plugin: SDCardExplorer\n"
                      "  property var core: Core.FileSystemModel\n"
                      "  property int role: FileSystemModel.IsDirRole\n"
                      "}",
                      QUrl(QStringLiteral("qrc:/sdcard-types.qml")));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *created = object->property("created").value<FileSystemModel *>();
    QVERIFY(created);
    QCOMPARE(object->property("table").value<FileSystemTableModel *>(), created->tableModel());
    QCOMPARE(object->property("plugin").value<QObject *>(), &plugin);
    auto *core = object->property("core").value<FileSystemModel *>();
    // Three separate models exist at this point: the one QML created, the one of the plug-in and
    // the one of the core module. A change in one must not be expected in another.
    QVERIFY(core && core != created && core != own);
    QVERIFY(!core->QObject::parent());
    // This is the role number of the tree model. The table model has a role of the same name with
    // the value 257.
    QCOMPARE(object->property("role").toInt(), 260);

    QQmlComponent table(&engine);
    table.setData("import QtQml\nimport Morvane.Plugins.QmlModes 1.0\nFileSystemTableModel { }", QUrl(QStringLiteral("qrc:/table.qml")));
    std::unique_ptr<QObject> refused(table.create());
    QVERIFY(!refused);
    // The reason is matched letter for letter, so this text has to change together with the one
    // given at registration.
    QVERIFY2(table.errorString().contains(QStringLiteral("refrence only")), qPrintable(table.errorString()));
}

// The .moc file is included after this because the class with Q_OBJECT is declared in a .cpp file,
// and its generated code needs to see that declaration.
QTEST_MAIN(SDCardModelsTest)
#include "SDCardModelsTest.moc"
