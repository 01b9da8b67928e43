// Cell and sector arithmetic, and which object payloads are sent or refused.
#include <cstring>
#include <sstream>
#include <vector>

#include "rules/cells.h"
#include "ops_fixture.h"

using namespace lvops;

// This is floor division by 1000 on the library's side as well: -123456 becomes -124, not -123.
TEST(ObjectMath, CellOfCoordinateRoundsTowardNegativeInfinity) {
  const struct {
    int coordinate, cell;
  } cases[] = {{0, 0}, {999, 0}, {1000, 1}, {-1, -1}, {-999, -1}, {-1000, -1}, {-1001, -2},
               {-2000, -2}, {-2001, -3}, {123456, 123}, {-123456, -124}};
  for (const auto &c : cases) EXPECT_EQ(lv::CellOfCoordinate(c.coordinate), c.cell) << c.coordinate;
}

// The cases again fit floor((cell + 4) / 8), with cells -4 to 3 in sector 0, and the exported
// function has to give the same answers.
TEST(ObjectMath, SectorOfCell) {
  const struct {
    int cell, sector;
  } cases[] = {{-4, 0}, {-5, -1}, {3, 0}, {4, 1}, {11, 1}, {12, 2}, {-12, -1}, {-13, -2}, {0, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(lv::SectorOfCell(c.cell), c.sector) << c.cell;
    EXPECT_EQ(lv_sector_from_cell(c.cell), c.sector) << c.cell;  // needs no initialisation
  }
}

class ObjectPayload : public OpsTest {};

// The last MSG_OBJECT_ADD the server received, as its log line.
static std::string LastAddLine(const std::string &log) {
  // Only lines with " in " and the add message count, and the last such line wins. With no match
  // the result is empty, so the first snapshot may be empty.
  std::istringstream in(log);
  std::string line, last;
  while (std::getline(in, line))
    if (line.find(" in ") != std::string::npos && line.find("MSG_OBJECT_ADD(49)") != std::string::npos) last = line;
  return last;
}

// Builder is citizen 2, a caretaker of Beta. The cases show that only types 0, 2, 3, 4 and 5 are
// accepted; types 0 and 4 need a model, and type 2 needs between 1 and 4093 bytes of data.
TEST_F(ObjectPayload, TypesModelsActionsAndDataSizes) {
  Enter(2, "Builder");
  const struct {
    const char *what;
    int type;
    const char *model;
    const char *action;
    size_t data;
    int rc;
    bool actionSent, modelSent;
  } cases[] = {
      {"classic", 0, "wall01.rwx", "", 0, 0, true, true},
      {"classic without model", 0, "", "create color red", 0, LV_RC_OBJECT_TYPE_INVALID, false, false},
      {"type 1", 1, "x.rwx", "", 10, LV_RC_OBJECT_TYPE_INVALID, false, false},
      {"negative type", -1, "x.rwx", "", 10, LV_RC_OBJECT_TYPE_INVALID, false, false},
      {"type 7", 7, "x.rwx", "", 10, LV_RC_OBJECT_TYPE_INVALID, false, false},
      {"type 2 full data", 2, "", "", 4093, 0, false, false},
      {"type 2 data too long", 2, "", "", 4094, LV_RC_OBJECT_TYPE_INVALID, false, false},
      {"type 2 no data", 2, "", "", 0, LV_RC_OBJECT_TYPE_INVALID, false, false},
      {"type 4 with link", 4, "pic.jpg", "activate link", 16, 0, true, true},
      {"type 4 without link", 4, "pic.jpg", "activate url", 16, 0, false, true},
      {"type 4 without model", 4, "", "", 16, LV_RC_OBJECT_TYPE_INVALID, false, false},
      {"type 3 with Link (case)", 3, "", "Link here", 16, 0, false, false},
      {"type 5 with link", 5, "", "linked", 16, 0, true, false},
  };
  // x moves on by 1000 for each case (1100, 2100, and so on), so each object lands in a cell of
  // its own.
  int x = 100;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> data(c.data, 0x5a);
    lv_int_set(LV_OBJECT_TYPE, c.type);
    lv_string_set(LV_OBJECT_MODEL, c.model);
    lv_string_set(LV_OBJECT_ACTION, c.action);
    lv_string_set(LV_OBJECT_DESCRIPTION, "d");
    lv_data_set(LV_OBJECT_DATA, data.data(), static_cast<unsigned>(data.size()));
    lv_int_set(LV_OBJECT_X, x += 1000);
    lv_int_set(LV_OBJECT_Z, 0);
    // The snapshot is taken before the add, so an identical last line afterwards proves a refused
    // payload never reached the server.
    const std::string before = LastAddLine(server_->Log());
    EXPECT_EQ(lv_object_add(), c.rc);
    EXPECT_NE(lv_int(LV_OBJECT_NUMBER), 0);  // a fresh number even when refused
    const std::string line = LastAddLine(server_->Log());
    if (c.rc != 0) {
      EXPECT_EQ(line, before) << "a refused payload is not sent";
      continue;
    }
    ASSERT_NE(line, before);
    // Fields 104 and 108 are expected exactly as the case's actionSent and modelSent flags say.
    // Field 224 is expected for every type except 0.
    EXPECT_EQ(line.find(" 104=") != std::string::npos, c.actionSent) << line;
    EXPECT_EQ(line.find(" 108=") != std::string::npos, c.modelSent) << line;
    EXPECT_EQ(line.find(" 224=") != std::string::npos, c.type != 0) << line;
  }
}
