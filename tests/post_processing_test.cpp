// The signalling rules on small hand-built cell arrays.
#include "compiler/post_processing.h"

#include <gtest/gtest.h>

namespace {

using namespace scenario;

struct Cells {
  explicit Cells(int last_cell) {
    m.celle.assign(static_cast<std::size_t>(last_cell) + 1, cella{});
    m.ultima_cella = last_cell;
  }
  Cells& put(int c, std::uint8_t kind, std::int16_t value = 0) {
    m.celle[static_cast<std::size_t>(c)].tipo_cella = kind;
    m.celle[static_cast<std::size_t>(c)].valore_a = value;
    return *this;
  }
  // A slowdown start at `start` with speed `v` and its end `length` cells on.
  Cells& slowdown(int start, int length, std::int16_t v) {
    put(start, tipo::inizio_rallentamento, v);
    return put(start + length, tipo::fine_rallentamento, v);
  }
  Cells& process() {
    post_process(m);
    return *this;
  }
  std::uint8_t kind(int c) const { return m.celle[static_cast<std::size_t>(c)].tipo_cella; }
  std::int16_t value(int c) const { return m.celle[static_cast<std::size_t>(c)].valore_a; }
  bool marked(int c) const { return kind(c) == tipo::abbattimento_con_valore && value(c) == 180; }

  Modello m;
};

constexpr auto S = tipo::segnale;
constexpr auto W = tipo::avviso_rallentamento;
constexpr auto P = tipo::abbattimento_con_valore;
constexpr auto B = tipo::indicatore_v_max;  // any taken kind

TEST(RuleA, SignalsBeforeAWarningBoardGetAPoint) {
  Cells c(100);
  c.put(50, W).put(45, S).put(30, S).put(29, S).put(60, S).process();
  EXPECT_TRUE(c.marked(44));
  EXPECT_TRUE(c.marked(28));          // 29 is taken, so 30's point goes two cells back
  EXPECT_EQ(c.kind(27), tipo::vuota);  // 29 lies 21 cells before the board: not treated
  EXPECT_EQ(c.kind(59), tipo::vuota);  // nor is a signal after the board
  EXPECT_EQ(c.m.numero_errore, 0);
}

TEST(RuleA, ExistingPointsAreLoweredAndFullNeighboursAreAnError) {
  Cells c(100);
  c.put(50, W).put(40, S).put(39, P, 270).put(38, B);
  c.put(30, S).put(29, P, 120).put(28, B);
  c.put(45, S).put(44, B).put(43, B);
  c.process();
  EXPECT_EQ(c.value(39), 180);
  EXPECT_EQ(c.value(29), 120);
  EXPECT_EQ(c.m.numero_errore, 11);
  EXPECT_EQ(c.m.posizione_errore, 45 * 50);
}

TEST(RuleA, LooksNoFurtherBackThanCell3) {
  Cells c(100);
  c.put(10, W).put(2, S).process();
  EXPECT_EQ(c.kind(1), tipo::vuota);  // the signal at 2 is not looked at
  EXPECT_EQ(c.kind(0), tipo::vuota);
  Cells d(100);
  d.put(10, W).put(3, S).process();
  EXPECT_TRUE(d.marked(2));
}

TEST(RuleB, WindowsBeforeTheStart) {
  {
    Cells c(100);
    c.slowdown(7, 3, 120).process();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(c.kind(i), tipo::vuota) << i;
  }
  {
    Cells c(100);
    c.slowdown(8, 3, 120).process();
    EXPECT_TRUE(c.marked(3));
    EXPECT_EQ(c.kind(2), tipo::vuota);
  }
  {
    Cells c(100);
    c.slowdown(50, 3, 120).put(45, S).put(44, P, 100).process();
    EXPECT_TRUE(c.marked(43));  // first free of 45, 44, 43
    EXPECT_TRUE(c.marked(39));
    EXPECT_TRUE(c.marked(32));
    EXPECT_EQ(c.m.numero_errore, 0);
  }
  {
    Cells c(100);
    c.slowdown(50, 3, 120).put(45, S).put(44, S).put(43, P, 100).process();
    EXPECT_EQ(c.m.numero_errore, 12);
    EXPECT_EQ(c.m.posizione_errore, 2500);
    EXPECT_TRUE(c.marked(39));  // the other windows are still tried
    EXPECT_TRUE(c.marked(32));
  }
}

TEST(RuleB, PointsThroughASlowSlowdown) {
  {
    Cells c(100);
    c.slowdown(40, 30, 100).process();
    for (int i : {48, 56, 64}) EXPECT_TRUE(c.marked(i)) << i;
    EXPECT_EQ(c.m.numero_errore, 0);
  }
  {
    Cells c(100);
    c.slowdown(40, 30, 100).put(56, S).process();
    for (int i : {48, 55, 63}) EXPECT_TRUE(c.marked(i)) << i;
  }
  {
    Cells c(100);
    c.slowdown(40, 30, 110).process();
    for (int i = 41; i < 70; ++i) EXPECT_EQ(c.kind(i), tipo::vuota) << i;
  }
  {
    Cells c(100);
    c.slowdown(40, 30, 100).put(47, B).put(48, B).put(49, B).process();
    EXPECT_EQ(c.m.numero_errore, 13);
    EXPECT_EQ(c.m.posizione_errore, 48 * 50);
    for (int i = 50; i < 70; ++i) EXPECT_EQ(c.kind(i), tipo::vuota) << i;  // no further point
  }
}

TEST(RuleB, TheFirstSignalAfterTheEnd) {
  {
    Cells c(100);
    c.slowdown(40, 10, 120).put(51, S).process();  // right after the end cell 50
    EXPECT_TRUE(c.marked(49));
  }
  {
    Cells c(100);
    c.slowdown(40, 10, 120).put(62, S).process();  // 12 after: protected
    EXPECT_TRUE(c.marked(61));
  }
  {
    Cells c(100);
    c.slowdown(40, 10, 120).put(63, S).process();  // 13 after: not
    EXPECT_EQ(c.kind(62), tipo::vuota);
  }
  {
    Cells c(100);
    c.slowdown(40, 10, 100).put(55, S).put(54, B).put(53, B).process();
    EXPECT_EQ(c.m.numero_errore, 13);
    EXPECT_EQ(c.m.posizione_errore, 50 * 50);  // at the end cell, not the signal
  }
}

TEST(RuleB, WalksWithoutAnEndCellStopAtTheLastCell) {
  // The eighth step lands on the last cell: its neighbour beyond counts as taken.
  Cells c(58);
  c.put(50, tipo::inizio_rallentamento, 100).put(57, B).put(58, B).process();
  EXPECT_EQ(c.m.numero_errore, 13);
  EXPECT_EQ(c.m.posizione_errore, 58 * 50);
}

TEST(PostProcessing, TheLaterConflictWins) {
  Cells c(100);
  c.slowdown(50, 3, 120).put(45, S).put(44, S).put(43, S);
  c.slowdown(80, 3, 120).put(75, S).put(74, S).put(73, S).process();
  EXPECT_EQ(c.m.numero_errore, 12);
  EXPECT_EQ(c.m.posizione_errore, 4000);
}

}  // namespace
