// The handle table of our outside libraries: handles of removed objects find
// nothing (also once the slot holds another object), a found object outlives
// its removal until the finder lets go, and look-ups on many threads run
// beside adds and removes of other handles.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "outside/common/FieldObjects.h"

namespace qa_outside {
namespace {

TEST(ObjectTableTest, HandlesOfRemovedObjectsFindNothing) {
  ObjectTable table;
  const QaObject a = table.Add(std::make_shared<Object>("a", "k"));
  const QaObject b = table.Add(std::make_shared<Object>("b", "k"));
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_EQ(table.Find(a)->Name(), "a");
  EXPECT_EQ(table.Find(b)->Name(), "b");

  EXPECT_TRUE(table.Remove(a));
  EXPECT_FALSE(table.Remove(a));
  EXPECT_TRUE(table.Find(a) == nullptr);
  EXPECT_EQ(table.Count(), 1u);
  // The freed slot goes to the next object under a handle of its own.
  const QaObject c = table.Add(std::make_shared<Object>("c", "k"));
  EXPECT_NE(c, a);
  EXPECT_TRUE(table.Find(a) == nullptr);
  EXPECT_FALSE(table.Remove(a));
  EXPECT_EQ(table.Find(c)->Name(), "c");

  for (QaObject bad : {QaObject{0}, QaObject{-1}, static_cast<QaObject>(ObjectTable::kCapacity + 1),
                       static_cast<QaObject>(0x7fffffff), b + 1, b ^ (QaObject{1} << 40)}) {
    EXPECT_TRUE(table.Find(bad) == nullptr) << bad;
    EXPECT_FALSE(table.Remove(bad)) << bad;
  }
  EXPECT_TRUE(table.Add(nullptr) == 0);
  EXPECT_EQ(table.Count(), 2u);
}

TEST(ObjectTableTest, AFoundObjectLivesUntilTheLastReferenceGoes) {
  ObjectTable table;
  auto object = std::make_shared<Object>("a", "k");
  std::weak_ptr<Object> watch = object;
  const QaObject h = table.Add(std::move(object));
  {
    ObjectRef first = table.Find(h);
    ObjectRef second = table.Find(h);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(table.Remove(h));
    EXPECT_TRUE(table.Find(h) == nullptr);  // removed: no new references
    EXPECT_EQ(table.Count(), 0u);
    first->SetInt("x", 7);
    ObjectRef moved = std::move(first);
    EXPECT_TRUE(first == nullptr);
    EXPECT_EQ(moved->Int("x"), 7);
    second = ObjectRef();
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
  // The slot is free again and its old handle stays dead.
  const QaObject next = table.Add(std::make_shared<Object>("b", "k"));
  EXPECT_NE(next, h);
  EXPECT_TRUE(table.Find(h) == nullptr);
}

// Each thread reads the shared object and adds, fills, reads and removes
// objects of its own (reusing each other's freed slots); the shared object's
// field and every own object's fields come back as written.
TEST(ObjectTableTest, LookUpsRunBesideAddsAndRemovesOfOtherHandles) {
  ObjectTable table;
  const QaObject shared = table.Add(std::make_shared<Object>("shared", "k"));
  table.Find(shared)->SetInt("v", 42);
  constexpr int kThreads = 6, kRounds = 3000;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<QaObject> dead;
      for (int i = 0; i < kRounds; ++i) {
        if (table.Find(shared)->Int("v") != 42) wrong.fetch_add(1);
        const QaObject own = table.Add(std::make_shared<Object>("own", "k"));
        {
          ObjectRef r = table.Find(own);
          r->SetInt("t", t);
          r->SetInt("i", i);
        }
        const ObjectRef r = table.Find(own);
        if (r == nullptr || r->Int("t") != t || r->Int("i") != i) wrong.fetch_add(1);
        if (!table.Remove(own)) wrong.fetch_add(1);
        if (i % 100 == 0) dead.push_back(own);
      }
      for (QaObject h : dead)
        if (table.Find(h) != nullptr) wrong.fetch_add(1);
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(table.Count(), 1u);
}

}  // namespace
}  // namespace qa_outside
