/*
 * Tests the list containers mainly through who frees what. The record type counts its live
 * instances, and the fixture demands a count of zero after each of its tests, so a leak or an
 * extra free shows up even where a test does not look for it. Owning lists, lists with automatic
 * freeing switched off, tree nodes and the record list helpers are covered this way or by identity
 * checks. The remaining tests pin down the inclusive iterator range and the binary search,
 * including its insert index and probe order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ListBase.h"

namespace qa {
namespace {

// A record that counts live instances, so tests see what the lists free.
struct Counted {
  // Shared by all tests in the process, which is why the fixture resets it before each of its
  // tests.
  static inline int live = 0;
  int key = 0;
  std::string text;  // an owned field, freed by the destructor
  explicit Counted(int k = 0) : key(k), text("record " + std::to_string(k)) { ++live; }
  // Declaring the copy constructor and destructor suppresses the implicit move constructor, so a
  // moved record is copied through here and counted as well.
  Counted(const Counted& o) : key(o.key), text(o.text) { ++live; }
  ~Counted() { --live; }
};

class ListBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { Counted::live = 0; }
  // Runs after the test body has returned and its locals are gone. A leak leaves the count above
  // zero, a double free drives it below.
  void TearDown() override { EXPECT_EQ(Counted::live, 0) << "leaked or double-freed records"; }
};

// Compares instead of subtracting, so that distant keys cannot overflow. The sign follows the key:
// negative means it sorts before the record.
int CompareKey(int key, const Counted& r) { return key < r.key ? -1 : (key > r.key ? 1 : 0); }

TEST_F(ListBaseTest, DataListOwnsCopiesAndFreesInClearDeleteAndDestruction) {
  Counted mine(7);
  {
    TCustomDataList<Counted> list;
    EXPECT_EQ(list.Add(mine), 0);
    EXPECT_EQ(list.AddOwned(std::make_unique<Counted>(9)), 1);
    // A null record is refused with -1 and takes no slot, so the count below is 3 and not 4.
    EXPECT_EQ(list.AddOwned(nullptr), -1);
    list.Insert(0, Counted(3));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0)->key, 3);
    EXPECT_NE(list.Items(1), &mine);  // a heap copy; the caller keeps its record
    list.Items(1)->key = 8;           // the stored record itself
    EXPECT_EQ(list[1]->key, 8);
    EXPECT_EQ(mine.key, 7);
    // Three stored records plus `mine`; the temporary passed to Insert died at the end of its
    // statement.
    EXPECT_EQ(Counted::live, 4);

    EXPECT_FALSE(list.Delete(-1));
    EXPECT_FALSE(list.Delete(3));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(Counted::live, 3);

    // Extract hands over ownership: the record leaves the list but stays alive in `taken`.
    std::unique_ptr<Counted> taken = list.Extract(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->key, 8);
    EXPECT_EQ(list.Extract(5), nullptr);
    EXPECT_EQ(list.Count(), 1);
    // Destruction frees the last record; `taken` is ours.
  }
  EXPECT_EQ(Counted::live, 1);  // only `mine`
}

TEST_F(ListBaseTest, IndexErrorsThrowAndChangeNothing) {
  TCustomDataList<Counted> list;
  list.Add(Counted(1));
  EXPECT_THROW(list.Items(1), std::out_of_range);
  EXPECT_THROW(list.Items(-1), std::out_of_range);
  EXPECT_THROW(list.Insert(3, Counted(2)), std::out_of_range);
  EXPECT_EQ(list.Count(), 1);
  list.Insert(1, Counted(2));  // Count is a valid insert index
  EXPECT_EQ(list.Items(1)->key, 2);
}

TEST_F(ListBaseTest, ClearThroughTheBaseFreesEveryRecord) {
  std::unique_ptr<TBasicDataList> list = std::make_unique<TCustomDataList<Counted>>();
  // Add and Count are reached through this second pointer to the same object; ownership stays with
  // `list`.
  auto* typed = static_cast<TCustomDataList<Counted>*>(list.get());
  for (int i = 0; i < 5; ++i) typed->Add(Counted(i));
  EXPECT_EQ(typed->Count(), 5);
  list->Clear();
  EXPECT_EQ(typed->Count(), 0);
  EXPECT_EQ(Counted::live, 0);
  typed->Add(Counted(1));
  // From here on `typed` dangles. The record added just above must be freed as well, which
  // TearDown confirms.
  list.reset();  // virtual destructor through the base
}

TEST_F(ListBaseTest, AutoFreeDataListFreesOnlyWhileSet) {
  std::vector<std::unique_ptr<Counted>> owner;
  for (int i = 0; i < 3; ++i) owner.push_back(std::make_unique<Counted>(i));
  {
    TAutoFreeDataList<Counted> view;
    EXPECT_TRUE(view.AutoFree());  // set after creation
    // Has to be cleared before the pointers go in, because `owner` holds the same records and
    // would free them a second time.
    view.SetAutoFree(false);
    for (auto& r : owner) view.AddPointer(r.get());
    EXPECT_EQ(view.AddPointer(nullptr), -1);
    view.Clear();
    EXPECT_EQ(view.Count(), 0);
    EXPECT_EQ(Counted::live, 3);
    for (auto& r : owner) view.AddPointer(r.get());
    EXPECT_TRUE(view.Delete(0));
    EXPECT_EQ(Counted::live, 3);
    // The refused Extract leaves the entry in place, so the count is still 2 afterwards.
    EXPECT_EQ(view.Extract(0), nullptr);  // cannot hand over what it does not own
    EXPECT_EQ(view.Count(), 2);
    // Delete(0) removed the entry for owner[0], so index 0 now refers to owner[1].
    EXPECT_EQ(view.ExtractPointer(0), owner[1].get());
    // Destruction with AutoFree cleared frees nothing.
  }
  EXPECT_EQ(Counted::live, 3);

  TAutoFreeDataList<Counted> owning;
  owning.Add(Counted(1));
  owning.Add(Counted(2));
  // Three records in `owner` and two copies held by the list.
  EXPECT_EQ(Counted::live, 5);
  owning.Clear();
  EXPECT_EQ(Counted::live, 3);
  owner.clear();
}

TEST_F(ListBaseTest, ItemListAddDeleteAndAutoFree) {
  TCustomItemList<Counted> list;
  EXPECT_EQ(list.Add(static_cast<Counted*>(nullptr)), -1);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Add(new Counted(1)), 0);
  EXPECT_EQ(list.Add(std::make_unique<Counted>(2)), 1);
  list.Insert(0, std::make_unique<Counted>(0));
  EXPECT_TRUE(list.IsValidIndex(2));
  EXPECT_FALSE(list.IsValidIndex(3));
  EXPECT_FALSE(list.IsValidIndex(-1));
  EXPECT_FALSE(list.Delete(3));
  // The keys were 0, 1, 2 after the insert at the front; removing the middle one leaves 0 and 2,
  // which is also the sum checked below.
  EXPECT_TRUE(list.Delete(1));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->key, 0);
  EXPECT_EQ(list.Items(1)->key, 2);
  int sum = 0;
  for (Counted* c : list) sum += c->key;
  EXPECT_EQ(sum, 2);
  list.Clear();
  EXPECT_EQ(Counted::live, 0);

  // This record lives on the stack, so freeing it through the list would be an error. Adding it
  // twice also shows that the list does not reject duplicates.
  Counted shared(5);
  {
    TAutoFreeItemList<Counted> refs;
    refs.SetAutoFree(false);
    refs.Add(&shared);
    refs.Add(&shared);
    refs.Delete(0);
    refs.Clear();
    // Leaves an entry behind so that the destructor, not just Delete and Clear, is tested with
    // freeing switched off.
    refs.Add(&shared);
  }
  EXPECT_EQ(shared.key, 5);
  EXPECT_EQ(Counted::live, 1);
}

TEST_F(ListBaseTest, TreeNodes) {
  TCustomItemNode root;
  EXPECT_EQ(root.Name(), "");
  EXPECT_EQ(root.Strings(), nullptr);
  EXPECT_FALSE(root.HasChildren());
  // Unlike GetChildren, this query does not create the child list.
  EXPECT_EQ(root.ChildrenIfAny(), nullptr);
  TCustomItemNodeList* children = root.GetChildren();
  ASSERT_NE(children, nullptr);
  EXPECT_EQ(root.GetChildren(), children);  // made once
  EXPECT_FALSE(root.HasChildren());         // an empty child list

  // Ownership of the vector passes to the node, which then hands out only a pointer to it.
  auto codes = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"600000"});
  TCustomItemNode* bank = children->AddNode("银行", std::move(codes));
  EXPECT_TRUE(root.HasChildren());
  EXPECT_EQ(children->GetNode(0), bank);
  EXPECT_EQ(bank->Name(), "银行");
  ASSERT_NE(bank->Strings(), nullptr);
  EXPECT_EQ(bank->Strings()->at(0), "600000");
  bank->SetStrings(nullptr);
  EXPECT_EQ(bank->Strings(), nullptr);

  TCustomItemNode* leaf = bank->GetChildren()->AddNode("城商行", nullptr);
  EXPECT_EQ(leaf->Strings(), nullptr);
  EXPECT_TRUE(bank->HasChildren());
  EXPECT_THROW(children->GetNode(1), std::out_of_range);
  // Destroying root frees the whole subtree (checked by the sanitizer build).
}

class TestIterator : public TBaseIterator {
 public:
  TestIterator(int first, int last) { SetRange(first, last); }
};

TEST(BaseIteratorTest, WalksFirstToLastInclusive) {
  TestIterator it(2, 4);
  std::vector<int> seen;
  for (it.First(); !it.IsDone(); it.Next()) seen.push_back(it.CurrentIndex());
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
  it.Last();
  EXPECT_EQ(it.CurrentIndex(), 4);
  EXPECT_FALSE(it.IsDone());
  // The last index still counts as a valid position; only the step beyond it ends the walk.
  it.Next();
  EXPECT_TRUE(it.IsDone());

  // A last index below the first describes an empty range.
  TestIterator empty(0, -1);
  empty.First();
  EXPECT_TRUE(empty.IsDone());
}

TEST_F(ListBaseTest, RecordListHelpers) {
  std::vector<std::unique_ptr<Counted>> list;
  list.push_back(std::make_unique<Counted>(1));
  ClearRecordList(&list);
  EXPECT_TRUE(list.empty());
  // A null list is accepted. The type has to be spelled out because nullptr gives the compiler
  // nothing to deduce it from.
  ClearRecordList<Counted>(nullptr);

  auto heap = std::make_unique<std::vector<std::unique_ptr<Counted>>>();
  heap->push_back(std::make_unique<Counted>(2));
  FreeRecordListAndNil(heap);
  EXPECT_EQ(heap, nullptr);
  FreeRecordListAndNil(heap);  // already nil

  auto other = std::make_unique<std::vector<std::unique_ptr<Counted>>>();
  other->push_back(std::make_unique<Counted>(3));
  FreeRecordList(std::move(other));
  EXPECT_EQ(Counted::live, 0);
}

// Binary search over sorted keys: (keys, searched key) -> (found, index).
struct SearchCase {
  std::vector<int> keys;
  int key;
  bool found;
  // On a miss this is the insert position that keeps the order: for key 4 in 1, 3, 5, 7, 9 two
  // records are smaller, so it is 2.
  int index;
};

TEST(BinarySearchListTest, FoundAndInsertIndex) {
  const SearchCase cases[] = {
      {{}, 5, false, 0},
      {{7}, 5, false, 0},  // record greater than the key: insert before it
      {{3}, 5, false, 1},  // record smaller: insert after it
      {{5}, 5, true, 0},
      {{1, 3, 5, 7, 9}, 1, true, 0},
      {{1, 3, 5, 7, 9}, 5, true, 2},
      {{1, 3, 5, 7, 9}, 9, true, 4},
      {{1, 3, 5, 7, 9}, 0, false, 0},
      {{1, 3, 5, 7, 9}, 4, false, 2},
      {{1, 3, 5, 7, 9}, 8, false, 4},
      {{1, 3, 5, 7, 9}, 10, false, 5},  // past the end: Count
      {{1, 3, 5, 7, 9, 11}, 6, false, 3},
      {{1, 3, 5, 7, 9, 11}, 11, true, 5},
      {{-5, -1, 0, 2}, -3, false, 1},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << c.key << " in " << c.keys.size());
    const SearchResult want{c.found, c.index};

    // A plain vector of values, of unique_ptrs and a record list give the same.
    EXPECT_EQ(BinarySearchList(&c.keys, c.key, [](int k, int v) { return k - v; }), want);

    std::vector<std::unique_ptr<Counted>> owned;
    TCustomDataList<Counted> list;
    // Fills both containers with the same keys, so that differing results can only come from how
    // the search reads its elements.
    for (int k : c.keys) {
      owned.push_back(std::make_unique<Counted>(k));
      list.Add(Counted(k));
    }
    EXPECT_EQ(BinarySearchList(&owned, c.key, CompareKey), want);
    EXPECT_EQ(BinarySearchList(&list, c.key, CompareKey), want);
  }
}

TEST(BinarySearchListTest, AbsentListAndEqualRuns) {
  const std::vector<int>* none = nullptr;
  EXPECT_EQ(BinarySearchList(none, 1, [](int k, int v) { return k - v; }),
            (SearchResult{false, 0}));

  const std::vector<int> runs = {1, 2, 2, 2, 2, 3};
  SearchResult r = BinarySearchList(&runs, 2, [](int k, int v) { return k - v; });
  EXPECT_TRUE(r.found);
  // Any of the four equal entries is a valid hit, so the value is checked and not the index.
  EXPECT_EQ(runs[static_cast<size_t>(r.index)], 2);

  // The compare function gets the key first and the stored record second.
  std::vector<Counted*> seen_records;
  TCustomDataList<Counted> list;
  list.Add(Counted(10));
  BinarySearchList(&list, std::string("key"), [&](const std::string& key, const Counted& rec) {
    EXPECT_EQ(key, "key");
    seen_records.push_back(const_cast<Counted*>(&rec));
    // Claims that the key is greater than the record. With a single entry that ends the search
    // after one call.
    return 1;
  });
  ASSERT_EQ(seen_records.size(), 1u);
  // Equal addresses prove that the callback sees the stored record and not a copy.
  EXPECT_EQ(seen_records[0], list.Items(0));
}

TEST(BinarySearchListTest, MidpointMatchesTheDocumentedProbeOrder) {
  // With (low + high) div 2 the first probe of 4 entries is index 1.
  const std::vector<int> keys = {10, 20, 30, 40};
  std::vector<int> probes;
  BinarySearchList(&keys, 40, [&](int k, int v) {
    probes.push_back(v);
    return k - v;
  });
  // Indexes 0 to 3 give midpoint 1 (20), then 2 to 3 gives 2 (30), then 3 (40). Rounding up would
  // probe 30 first.
  EXPECT_EQ(probes, (std::vector<int>{20, 30, 40}));
}

}  // namespace
}  // namespace qa
