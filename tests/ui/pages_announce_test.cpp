// The Announcements page: its limits on apply, the ejection length slider
// and what reaches the settings.
#include <QSlider>

#include "ui/announce_page.h"
#include "pages_test_util.h"

namespace {

using ui_test::Control;
using AnnouncePageTest = ui_test::LinkFixture;

// The slider shows the highest position whose seconds do not exceed the
// stored length; applying stores that position's seconds.
TEST_F(AnnouncePageTest, EjectionLengthRoundsDownToASliderPosition) {
  struct Case {
    int stored;
    int position;
    const char* text;
    int applied;
  };
  const Case cases[] = {
      {0, 1, "1 second", 1},          {1, 1, "1 second", 1},
      {59, 1, "1 second", 1},         {60, 2, "1 minute", 60},
      {100, 2, "1 minute", 60},       {3600, 6, "1 hour", 3600},
      {604799, 9, "1 day", 86400},    {2419200, 11, "4 weeks", 2419200},
      {99999999, 11, "4 weeks", 2419200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    MakeLink("[announcement]\nejectionlength=" + std::to_string(c.stored) + "\n");
    CAnnouncePage page(*link);
    page.Load(link->Robot().Ini());
    auto* slider = Control<QSlider>(&page, 1045);
    auto* text = Control<QLabel>(&page, 1046);
    ASSERT_TRUE(slider && text);
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 11);
    EXPECT_EQ(slider->value(), c.position);
    EXPECT_EQ(text->text(), c.text);
    ui_test::Apply(*link, page);
    EXPECT_EQ(link->Robot().Ini().ejectionLength.Get(), c.applied);
    link.reset();
  }
}

// Moving the slider shows the new position's text at once.
TEST_F(AnnouncePageTest, SliderTextFollowsTheSlider) {
  MakeLink();
  CAnnouncePage page(*link);
  page.Load(link->Robot().Ini());
  auto* slider = Control<QSlider>(&page, 1045);
  auto* text = Control<QLabel>(&page, 1046);
  const char* texts[] = {"1 second", "1 minute", "5 minutes", "10 minutes", "30 minutes", "1 hour",
                         "5 hours",  "12 hours", "1 day",     "1 week",     "4 weeks"};
  for (int p = 1; p <= 11; ++p) {
    slider->setValue(p);
    EXPECT_EQ(text->text(), texts[p - 1]) << p;
  }
}

// Values under their limits are shown as stored until the page is applied;
// then the limits hold in the settings and on the page, and the change
// counter moves. Closing the window stores the values without limits and
// without counting a change.
TEST_F(AnnouncePageTest, WarningLimitsApplyOnlyWhenApplied) {
  struct Case {
    int control;
    const char* key;
    const char* typed;
    const char* shownAfterApply;
    std::function<int(const CIniData&)> stored;
  };
  const Case cases[] = {
      {1024, "numberwarn", "0", "1", [](const CIniData& i) { return i.numberWarn.Get(); }},
      {1105, "clearwarn", "1", "3", [](const CIniData& i) { return i.clearWarn.Get(); }},
      {1105, "clearwarn", "", "3", [](const CIniData& i) { return i.clearWarn.Get(); }},
      {1024, "numberwarn", "7", "7", [](const CIniData& i) { return i.numberWarn.Get(); }},
      {1024, "numberwarn", "99999999999", "2147483647",
       [](const CIniData& i) { return i.numberWarn.Get(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.typed);
    MakeLink(std::string("[announcement]\n") + c.key + "=" + c.typed + "\n");
    CAnnouncePage page(*link);
    page.Load(link->Robot().Ini());
    auto* edit = Control<QLineEdit>(&page, c.control);
    ASSERT_TRUE(edit);
    edit->setText(c.typed);

    const int before = link->Robot().Ini().ChangeCounter();
    ui_test::Apply(*link, page, /*apply=*/false);
    EXPECT_EQ(link->Robot().Ini().ChangeCounter(), before);
    EXPECT_EQ(edit->text(), c.typed);

    ui_test::Apply(*link, page);
    EXPECT_EQ(edit->text(), c.shownAfterApply);
    EXPECT_EQ(c.stored(link->Robot().Ini()), QString(c.shownAfterApply).toInt());
    EXPECT_EQ(link->Robot().Ini().ChangeCounter(), before + 1);
    link.reset();
  }
}

// Numbers take digits only.
TEST_F(AnnouncePageTest, WarningEditsTakeDigitsOnly) {
  MakeLink();
  CAnnouncePage page(*link);
  for (int id : {1024, 1105}) {
    auto* edit = Control<QLineEdit>(&page, id);
    ASSERT_TRUE(edit && edit->validator()) << id;
    QString text = "-3";
    int pos = 0;
    EXPECT_EQ(edit->validator()->validate(text, pos), QValidator::Invalid) << id;
    text = "12";
    EXPECT_EQ(edit->validator()->validate(text, pos), QValidator::Acceptable) << id;
  }
}

// Texts and check boxes travel to the settings and come back.
TEST_F(AnnouncePageTest, AnnouncementTextsAndFlagsReachTheSettings) {
  MakeLink();
  CAnnouncePage page(*link);
  page.Load(link->Robot().Ini());
  Control<QLineEdit>(&page, 1017)->setText("Hi %a, this is %w");
  Control<QLineEdit>(&page, 1018)->setText("");
  Control<QAbstractButton>(&page, 1015)->setChecked(false);
  Control<QAbstractButton>(&page, 1230)->setChecked(true);
  ui_test::Apply(*link, page);
  const CIniData& ini = link->Robot().Ini();
  EXPECT_EQ(ini.arrivalMsg.Get(), "Hi %a, this is %w");
  EXPECT_EQ(ini.departureMsg.Get(), "");
  EXPECT_EQ(ini.protPs.Get(), 0);
  EXPECT_EQ(ini.rememberNames.Get(), 1);
  EXPECT_EQ(ini.faceSpeaker.Get(), 1);
}

}  // namespace
