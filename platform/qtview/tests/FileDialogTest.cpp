// The file dialogs' filters: a pattern as the initial name (or typed into the name box and
// confirmed) filters the listing, as on the platform, instead of naming a file.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>

#include "../src/QtViewInternal.h"
#include "VoQtViewQt.h"
#include "vcl.h"
#include "vcl_test.h"
#include "SpinUntil.h"

namespace fs = std::filesystem;

namespace {

// A real file dialog lists its folder on a thread of its own: it gets longer waits.
constexpr int kDialogMs = 10000;

TEST(FileDialogFilters, PlanFollowsThePlatformsRules) {
  using voqt::PlanFileDialog;
  const struct {
    const char* filter;
    int index;
    const char* name;
    QStringList filters;
    int selected;
    const char* box;
  } cases[] = {
      // The profile import: a pattern as the initial name lists the .prof files.
      {"PROF|*.prof", 1, "*.prof", {"*.prof", "PROF (*.prof)"}, 0, ""},
      {"Certificates (*.cer)|*.cer;*.crt|All (*.*)|*.*", 2, "", {"Certificates (*.cer *.crt)", "All (*.*)"}, 1, ""},
      {"PAC|*.pac", 1, "server.pac", {"PAC (*.pac)"}, 0, "server.pac"},
      {"PAC|*.pac", 7, "", {"PAC (*.pac)"}, -1, ""},
      {"", 1, "a?.txt", {"a?.txt"}, 0, ""},
      // A folder before the pattern: only the last part filters.
      {"PROF|*.prof", 1, "/tmp/*.prof", {"*.prof", "PROF (*.prof)"}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.name);
    const voqt::FileDialogStart s = PlanFileDialog(c.filter, c.index, c.name);
    EXPECT_EQ(s.filters, c.filters);
    EXPECT_EQ(s.selected, c.selected);
    EXPECT_EQ(s.name.toStdString(), c.box);
  }
  EXPECT_TRUE(voqt::IsWildcardName("*.prof"));
  EXPECT_TRUE(voqt::IsWildcardName("prof?"));
  EXPECT_FALSE(voqt::IsWildcardName("home.prof"));
}

class FileDialogView : public ::testing::Test {
 protected:
  void SetUp() override {
    VclTest::Reset();
    VoQtInstallView();
    dir = fs::temp_directory_path() / ("vo-filedialog-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char* f : {"home.prof", "office.prof", "notes.txt"}) std::ofstream(dir / f) << "x";
  }
  void TearDown() override {
    VoQtRemoveView();
    VclTest::Reset();
    fs::remove_all(dir);
  }
  // The names the open dialog lists now.
  static std::set<std::string> Listed(QFileDialog* d) {
    std::set<std::string> names;
    auto* view = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view || !view->model()) return names;
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r)
      names.insert(view->model()->index(r, 0, root).data().toString().toStdString());
    return names;
  }
  static QFileDialog* OpenDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
  }
  fs::path dir;
};

// The profile import's dialog lists the folder's .prof files; a pattern typed into the name
// box and confirmed lists what it matches and opens nothing; a name then opens that file.
TEST_F(FileDialogView, APatternAsNameListsWhatItMatches) {
  TOpenDialog dlg(nullptr);
  dlg.Filter = "PROF|*.prof";
  dlg.FileName = "*.prof";
  dlg.InitialDir = dir.string();
  dlg.Options << ofFileMustExist;
  std::set<std::string> first, second;
  bool stillOpen = false;
  QTimer::singleShot(0, [&] {
    QFileDialog* d = nullptr;
    ASSERT_TRUE(SpinUntil([&] { return (d = OpenDialog()) != nullptr; }, kDialogMs));
    const std::set<std::string> profs{"home.prof", "office.prof"};
    SpinUntil([&] { return Listed(d) == profs; }, kDialogMs);
    first = Listed(d);
    auto* box = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().isEmpty()) << "the pattern is no file name";
    box->setFocus();
    QTest::keyClicks(box, "*.txt");
    QTest::keyClick(box, Qt::Key_Return);
    SpinUntil([&] { return Listed(d) == std::set<std::string>{"notes.txt"}; }, kDialogMs);
    second = Listed(d);
    stillOpen = d->isVisible();
    QTest::keyClicks(box, "notes.txt");
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(first, (std::set<std::string>{"home.prof", "office.prof"}));
  EXPECT_EQ(second, (std::set<std::string>{"notes.txt"}));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(fs::path(dlg.FileName.c_str()), dir / "notes.txt");
  EXPECT_EQ(dlg.FilterIndex, 1);
}

// The profile export's dialog lists the folder's profile files (the one it may overwrite among
// them), each with a type name; a folder that cannot be read says so in the dialog.
TEST_F(FileDialogView, TheExportListsTheProfilesByTypeAndAFolderItCannotReadIsTold) {
  TSaveDialog save(nullptr);
  save.Filter = "PROF|*.prof";
  save.DefaultExt = "prof";
  save.InitialDir = dir.string();
  std::set<std::string> listed;
  std::string type;
  QTimer::singleShot(0, [&] {
    QFileDialog* d = nullptr;
    ASSERT_TRUE(SpinUntil([&] { return (d = OpenDialog()) != nullptr; }, kDialogMs));
    const std::set<std::string> profs{"home.prof", "office.prof"};
    SpinUntil([&] { return Listed(d) == profs; }, kDialogMs);
    listed = Listed(d);
    auto* view = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    SpinUntil([&] {
      for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
        const QModelIndex i = view->model()->index(r, 0, view->rootIndex());
        if (i.data().toString() == QStringLiteral("home.prof")) type = i.siblingAtColumn(2).data().toString().toStdString();
      }
      return !type.empty();
    }, kDialogMs);
    d->reject();
  });
  EXPECT_FALSE(save.Execute());
  EXPECT_EQ(listed, (std::set<std::string>{"home.prof", "office.prof"}));
  EXPECT_EQ(type, "PROF file");

  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::none);
  TOpenDialog open(nullptr);
  open.Filter = "PROF|*.prof";
  open.InitialDir = locked.string();
  std::string note;
  QTimer::singleShot(0, [&] {
    QFileDialog* d = nullptr;
    ASSERT_TRUE(SpinUntil([&] { return (d = OpenDialog()) != nullptr; }, kDialogMs));
    auto* label = d->findChild<QLabel*>(QStringLiteral("folderNote"));
    if (label && label->isVisible()) note = label->text().toStdString();
    d->reject();
  });
  EXPECT_FALSE(open.Execute());
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(note, "This folder cannot be read: Permission denied.");
}

// The dialogs choose icons and type names by a file's name: listing a folder reads none of its
// files (a read of a special file, as under /proc, can block the dialog for good).  The files
// here have names that tell nothing, so a guess by contents would open each of them.
TEST_F(FileDialogView, ListingAFolderReadsNoFile) {
  const std::set<std::string> plain{"kmsg", "README", "data"};
  for (const std::string& f : plain) std::ofstream(dir / f) << "%PDF-1.4\n";
  fs::create_directory(dir / "sub");
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_OPEN | IN_ACCESS), 0);
  std::set<std::string> opened;
  auto drain = [&] {
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
      for (char* at = buf; at < buf + n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(at);
        if (ev->len > 0 && !(ev->mask & IN_ISDIR)) opened.insert(ev->name);
        at += sizeof(inotify_event) + ev->len;
      }
  };
  // What each dialog lists (among the fixture's files) once it has asked every entry's icon
  // and type.
  std::set<std::string> files = plain;
  files.insert("sub");
  const struct {
    const char* what;
    std::set<std::string> lists;
    std::function<bool()> run;
  } dialogs[] = {
      {"save dialog", files,
       [&] {
         TSaveDialog d(nullptr);
         d.InitialDir = dir.string();
         return d.Execute();
       }},
      {"folder dialog", {"sub"},
       [&] {
         String folder = dir.string();
         return VclView()->FolderDialog("Folder", folder);
       }},
  };
  for (const auto& c : dialogs) {
    SCOPED_TRACE(c.what);
    opened.clear();
    std::set<std::string> listed;
    QTimer::singleShot(0, [&] {
      QFileDialog* d = nullptr;
      ASSERT_TRUE(SpinUntil([&] { return (d = OpenDialog()) != nullptr; }, kDialogMs));
      auto* view = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
      ASSERT_NE(view, nullptr);
      // Every entry listed with its type (the listing has asked each one's icon and type).
      auto typed = [&] {
        listed.clear();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; view->model() && r < view->model()->rowCount(root); ++r) {
          const QModelIndex i = view->model()->index(r, 0, root);
          (void)i.data(Qt::DecorationRole);
          if (!i.siblingAtColumn(2).data().toString().isEmpty()) listed.insert(i.data().toString().toStdString());
        }
        return std::includes(listed.begin(), listed.end(), c.lists.begin(), c.lists.end());
      };
      EXPECT_TRUE(SpinUntil(typed, kDialogMs)) << listed.size() << " listed";
      SpinUntil([] { return false; }, 300);
      drain();
      d->reject();
    });
    EXPECT_FALSE(c.run());
    drain();
    EXPECT_TRUE(opened.empty()) << "read: " << *opened.begin();
  }
  close(watch);
}

}  // namespace
