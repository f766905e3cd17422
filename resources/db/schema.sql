-- Schema of the pre-built database LORVANE_KIV.sqlite that ships with the client.
-- tools/mkdb.py runs this file on an empty database, then loads the row files of
-- rows/ and the request templates of ../templates/.
--
-- Every column holds text; the client writes an absent value as the empty text.
-- Columns are listed in the order in which each record writes them.
-- A key column is the primary key only where no writer can ever store two rows with the
-- same key; the other tables keep a plain index on their key column.
-- Further indexes, like any later change of the schema, go into sys_database.xml as
-- statements of a new version, not into this file: every install, a fresh one
-- included, runs those statements on top of this schema.

-- Request templates, one row per interface code (the "iphone_interfaceItem" set).
-- A synchronisation deletes an item's row before it adds the item, so the key stays unique.
CREATE TABLE KIV_CL_INTERFACE (
    interfaceCode TEXT NOT NULL PRIMARY KEY,
    parameterTmp  TEXT,
    protocol      TEXT,
    timeOut       TEXT
);

-- Synchronisation stamps: when each reference-data set was last brought up to date
-- (per user for a private set), and the application's own version row.
-- Keys are fresh UUIDs or the bundle identifier, written only after a lookup by key.
CREATE TABLE KIV_CL_VERSION (
    recordId   TEXT NOT NULL PRIMARY KEY,
    version    TEXT,
    itemId     TEXT,
    updateTime TEXT,
    userId     TEXT
);

-- Catalogue of the reference-data sets and the business-object class that fetches each.
-- A catalogue item updates the row of its id when there is one, else it is added.
CREATE TABLE KIV_CL_VERSION_ITEM (
    itemId    TEXT NOT NULL PRIMARY KEY,
    itemCode  TEXT,
    itemName  TEXT,
    isSystem  TEXT,
    isPrivate TEXT,
    className TEXT
);

-- Dictionary items: codes and labels grouped by dictionary code ("iphone_dictionary").
-- Replaced whole by each reply, whose items are stored as sent: no uniqueness on itemId.
CREATE TABLE KIV_CL_DIC_ITEM (
    itemId         TEXT,
    dictionaryCode TEXT,
    itemCode       TEXT,
    itemValue      TEXT,
    parentId       TEXT,
    sortorder      TEXT,
    isLeaf         TEXT,
    internalCode   TEXT
);
CREATE INDEX KIV_CL_DIC_ITEM_ITEMID ON KIV_CL_DIC_ITEM (itemId);

-- Outside systems: code, name, address, call parameters and download link.
-- Replaced whole by each reply, whose items are stored as sent: no uniqueness on systemCode.
CREATE TABLE KIV_CL_OUTSYSTEM (
    systemCode  TEXT,
    systemName  TEXT,
    uri         TEXT,
    parameter   TEXT,
    downloadUrl TEXT
);
CREATE INDEX KIV_CL_OUTSYSTEM_SYSTEMCODE ON KIV_CL_OUTSYSTEM (systemCode);

-- Free parameters: a name, its owner and a value. The same name may exist for
-- several owners, so the name is not unique.
CREATE TABLE KIV_CL_PARAMETER (
    parameter TEXT,
    ownerId   TEXT,
    value     TEXT
);
CREATE INDEX KIV_CL_PARAMETER_PARAMETER ON KIV_CL_PARAMETER (parameter);

-- Callback registry: per event and target type, the classes told of the event
-- ("iphone_callbackItem"). Replaced whole by each reply, stored as sent.
CREATE TABLE KIV_CL_CALLBACK (
    recordId   TEXT,
    targetId   TEXT,
    targetType TEXT,
    className  TEXT
);
CREATE INDEX KIV_CL_CALLBACK_RECORDID ON KIV_CL_CALLBACK (recordId);

-- Skins offered by the settings: each names its skin file and where its files lie.
-- Rows ship with this database only; nothing in the client writes them.
CREATE TABLE KIV_CL_SKIN (
    skinId      TEXT,
    skinKey     TEXT NOT NULL PRIMARY KEY,
    skinName    TEXT,
    skinLogo    TEXT,
    xmlFileName TEXT,
    isSystem    TEXT
);

-- Selection-tree definitions: the query whose rows are a tree's nodes and the result
-- columns of each node's id, name, parent, type and leaf flag. Rows ship with this
-- database (or come from an upgrade statement); nothing in the client writes them.
CREATE TABLE KIV_CL_TREE (
    treeId       TEXT NOT NULL PRIMARY KEY,
    sql          TEXT,
    paramter     TEXT,
    idFile       TEXT,
    nameFile     TEXT,
    parentIdFile TEXT,
    typeFile     TEXT,
    isLeafFile   TEXT,
    image        TEXT,
    fileList     TEXT
);

-- Users who signed in online on this device; password holds only a check value.
-- A sign-in adds a row when its login name is unknown, whatever its user id, so the
-- user id is not declared unique.
CREATE TABLE KIV_CL_USER (
    userId           TEXT,
    userName         TEXT,
    loginName        TEXT,
    password         TEXT,
    postId           TEXT,
    unitId           TEXT,
    unitName         TEXT,
    nativeNetId      TEXT,
    lastLoginTime    TEXT,
    lastLoginOutTime TEXT,
    mobilePhone      TEXT,
    userRDN          TEXT
);
CREATE INDEX KIV_CL_USER_USERID ON KIV_CL_USER (userId);

-- Menu entries, which are also the user's rights: one row per entry and user.
-- The same menuId recurs for every user who has the entry, and a sign-in stores the
-- reply's entries as sent, so there is no uniqueness constraint.
CREATE TABLE KIV_CL_MENU (
    menuId     TEXT,
    menuCode   TEXT,
    menuName   TEXT,
    parentId   TEXT,
    sortOrder  TEXT,
    treeCode   TEXT,
    isLeaf     TEXT,
    linkUri    TEXT,
    parameter  TEXT,
    onlineMode TEXT,
    isShow     TEXT,
    linkOut    TEXT,
    linkTarget TEXT,
    userId     TEXT,
    iconName   TEXT
);
CREATE INDEX KIV_CL_MENU_KEY ON KIV_CL_MENU (menuId, userId);

-- Daily traffic totals: bytes sent (type "0") and received (type "1") per day.
-- Keys are fresh UUIDs.
CREATE TABLE KIV_CL_NETTRAFFIC (
    recordId   TEXT NOT NULL PRIMARY KEY,
    recordDate TEXT,
    total      TEXT,
    type       TEXT
);

-- Fault causes of the specialties ("iphone_getFaultcause"). Keys are fresh UUIDs made
-- when a cause is received; the back office's own code is faultCause.
CREATE TABLE KIV_CL_ZUR_FAULTCAUSE (
    recordId       TEXT NOT NULL PRIMARY KEY,
    faultCause     TEXT,
    faultCauseName TEXT,
    specialtyId    TEXT,
    parentId       TEXT,
    nodeType       TEXT
);
