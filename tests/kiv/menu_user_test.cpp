/*
 * Saves menus and users through their business objects into the database that start-up prepares,
 * then checks what each user may see and how passwords are kept. Menu entries belong to one user:
 * a save replaces that user's whole set in one go, and reads filter by user, parent and the shown
 * flag. A password goes two ways, as a check value into the user's record and as the text itself
 * into the credential store. The fixture selects the file store before start-up runs and puts the
 * default back at the end.
 */
#include <gtest/gtest.h>

#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/user/UserBO.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/password_check.h"
#include "support/kiv_fixture.h"

using kiv::MenuBO;
using kiv::MenuModel;
using kiv::UserBO;
using kiv::UserModel;

namespace {

class MenuUserTest : public testsupport::KivTest {
 protected:
  void SetUp() override {
    KivTest::SetUp();
    // The store is shared by the whole process, so TearDown() has to reset it, or later tests
    // would go on using the file backend.
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    kiv::ConfigInitialize config;
    config.initGlobalData(1);
    config.initDatabase(1);
  }
  void TearDown() override {
    phone::CredentialStore::resetShared();
    KivTest::TearDown();
  }
  static std::shared_ptr<MenuModel> menu(const std::string& id, const std::string& code, const std::string& parent,
                                         const std::string& sort, const std::string& user, const std::string& shown = "1") {
    auto m = std::make_shared<MenuModel>();
    m->menuId = id;
    m->menuCode = code;
    m->menuName = "name " + id;
    m->parentId = parent;
    m->sortOrder = sort;
    m->userId = user;
    m->isShow = shown;
    return m;
  }
  // No list and an empty list both come out as no ids, so a test that needs the difference has to
  // look at has_value() itself.
  static std::vector<std::string> ids(const std::optional<std::vector<std::shared_ptr<MenuModel>>>& list) {
    std::vector<std::string> out;
    if (list)
      for (const auto& m : *list) out.push_back(m->menuId.value_or(""));
    return out;
  }
  UserModel user(const std::string& id, const std::string& login) {
    UserModel u;
    u.userId = id;
    u.loginName = login;
    u.userName = "name " + id;
    return u;
  }
};

TEST_F(MenuUserTest, MenusAreListedPerUserShownOnlyAndInNumericOrder) {
  MenuBO bo;
  // Compared as text, "10" would come before "9"; as numbers menu 2 comes first, hence the
  // expected order 2, 1. Menu 3 is left out as hidden, and menu 4 because it sits under menu 1.
  ASSERT_TRUE(bo.saveMenu({menu("1", "A", "", "10", "u1"), menu("2", "B", "", "9", "u1"), menu("3", "C", "", "1", "u1", "0"),
                           menu("4", "D", "1", "1", "u1")},
                          "u1"));
  ASSERT_TRUE(bo.saveMenu({menu("1", "A", "", "1", "u2")}, "u2"));  // the same menu id for another user
  EXPECT_EQ(ids(bo.getMenuByParentId(std::nullopt, "u1")), (std::vector<std::string>{"2", "1"}));
  // An empty parent id means the top level, just as a missing one does.
  EXPECT_EQ(ids(bo.getMenuByParentId(std::string(""), "u1")), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(ids(bo.getMenuByParentId(std::string("1"), "u1")), (std::vector<std::string>{"4"}));
  EXPECT_EQ(ids(bo.getMenuByParentId(std::nullopt, "u2")), (std::vector<std::string>{"1"}));
  EXPECT_TRUE(bo.getMenu("A", "u1"));
  EXPECT_FALSE(bo.getMenu("C", "u1"));  // stored but hidden: no right
  EXPECT_FALSE(bo.getMenu("B", "u2"));

  // A save without entries still replaces, so it empties this user's menu and leaves that of u2 as
  // it was.
  ASSERT_TRUE(bo.saveMenu({}, "u1"));  // a reply without entries
  EXPECT_TRUE(ids(bo.getMenuByParentId(std::nullopt, "u1")).empty());
  EXPECT_EQ(ids(bo.getMenuByParentId(std::nullopt, "u2")), (std::vector<std::string>{"1"}));
}

TEST_F(MenuUserTest, AFailedSaveKeepsTheOldEntries) {
  MenuBO bo;
  ASSERT_TRUE(bo.saveMenu({menu("1", "A", "", "1", "u1")}, "u1"));
  auto db = kiv::Global::DB();
  db->open();
  // The trigger refuses only the second of the two new menus. By then the first is already
  // accepted, so finding the old entry alone shows that the removal of the old set and the first
  // insert were both undone.
  ASSERT_TRUE(db->execute("CREATE TRIGGER T_refuse BEFORE INSERT ON KIV_CL_MENU WHEN NEW.menuCode='BAD' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  db->close();
  EXPECT_FALSE(bo.saveMenu({menu("2", "B", "", "1", "u1"), menu("3", "BAD", "", "2", "u1")}, "u1"));
  EXPECT_EQ(ids(bo.getMenuByParentId(std::nullopt, "u1")), (std::vector<std::string>{"1"}));
}

TEST_F(MenuUserTest, WithoutADatabaseNoEntryShowsAndNoRightIsGranted) {
  // Unlike a null manager, this one exists but points to a file that is not there, so the failure
  // comes at open() and is logged.
  kiv::Global::setDB(std::make_shared<kiv::SqlDataManager>((data.path() / "missing.sqlite").string()));
  MenuBO bo;
  // No list, where an empty one would mean that the user has no menus.
  EXPECT_FALSE(bo.getMenuByParentId(std::nullopt, "u1").has_value());
  EXPECT_FALSE(bo.getMenu("A", "u1"));
  EXPECT_FALSE(bo.saveMenu({menu("1", "A", "", "1", "u1")}, "u1"));
  EXPECT_NE(logText().find("※sql error:※can not open the database!※"), std::string::npos);
}

TEST_F(MenuUserTest, UsersByLoginNameWithCheckValuesAndStoredPasswords) {
  UserBO bo;
  // Two records share one login name, and the quote in it would break a statement built from
  // pasted text. The lookup answers with u1, while the password change reaches both records.
  ASSERT_TRUE(bo.add(user("u1", "o'brien")));
  ASSERT_TRUE(bo.add(user("u2", "o'brien")));
  EXPECT_EQ(bo.getUserByLoginName("o'brien")->userId, "u1");
  EXPECT_FALSE(bo.getUserByLoginName("nobody"));
  ASSERT_TRUE(bo.updatePassword("s3cret!", "o'brien"));
  for (const char* id : {"u1", "u2"}) {
    auto u = std::dynamic_pointer_cast<UserModel>(bo.getData(id));
    EXPECT_NE(u->password, "s3cret!");
    // The check value is verified against the password and not compared as text, since the record
    // does not hold the password itself.
    EXPECT_TRUE(phone::verifyPasswordCheck("s3cret!", u->password)) << id;
  }
  EXPECT_EQ(UserBO::storedPassword("o'brien").value_or(""), "s3cret!");
  ASSERT_TRUE(bo.deleteData("u1"));
  // The stored password belongs to the login name and not to one record, so it goes with u1 even
  // though u2 has the same name and stays.
  EXPECT_FALSE(UserBO::storedPassword("o'brien").has_value());
  EXPECT_EQ(bo.getAllUsers()->size(), 1u);
}

}  // namespace
