/*
 * Upgrade step 1: the tables and generators of schema version 1, as
 * db/create.sql made them then. Run by the program in one transaction: a
 * table that is missing is created; a table that is there gets the columns it
 * lacks, a narrower type widened, the default, nullability and position of
 * each column and the primary key as written here. Columns and tables the
 * database has beyond these stay as they are. A generator that is missing is
 * created (step 2 sets it above its table's keys).
 * Frozen: later schemas change the database through later steps.
 */

/* ===================================================================
 * Catalogue
 * Every key comes from a generator read by the program before the insert.
 * No foreign keys: deleted groups, firms and clients leave dangling values
 * on purpose.
 * =================================================================== */

-- Column order matters: the catalogue reload copies columns by position.
-- The PK index name RDB$PRIMARY1 is re-activated by the backup command.
CREATE TABLE TNOMENKL (
  FID        INTEGER NOT NULL,
  FKOD       CHAR(6),
  FGROUP     INTEGER,
  FDESCR     CHAR(420),
  FIZM       CHAR(5),
  FKOLUP     DOUBLE PRECISION,
  FDATAV     CHAR(10),
  FSTRANA    CHAR(50),
  FSHKOD     CHAR(180),
  FIZGOT     CHAR(66),
  FSROK      CHAR(180),
  FCENAR     DOUBLE PRECISION,
  FCENAZ     DOUBLE PRECISION,
  FUD        INTEGER DEFAULT 0,
  FSHKOD2    CHAR(180),
  FSKLAD     INTEGER,
  FSKIDKA    DOUBLE PRECISION,
  FMINOST    DOUBLE PRECISION,
  FEMK       DOUBLE PRECISION,
  FCOMMENT   VARCHAR(520),
  FDEL       SMALLINT DEFAULT 0,   -- imports omit it; sale lists filter FDEL<>1
  FOST       DOUBLE PRECISION,
  FCENAO     DOUBLE PRECISION,
  FWEBDESCR  CHAR(680),
  FIDIM      INTEGER,
  FSTATUS    CHAR(1),
  CONSTRAINT PK_TNOMENKL PRIMARY KEY (FID) USING INDEX RDB$PRIMARY1
);

-- FKOD stays CHAR: the group reload finds a group by its stored code.
-- The PK index name RDB$2 is re-activated by the backup command.
CREATE TABLE TPGROUP (
  FID      INTEGER NOT NULL,
  FKOD     CHAR(6) NOT NULL,
  FDESCR   CHAR(100) NOT NULL,
  FUD      INTEGER DEFAULT 0 NOT NULL,
  FSKLAD   INTEGER,
  FIZM     CHAR(5),
  F1C      CHAR(9),
  FPARENT  INTEGER DEFAULT 0,      -- 0 = top level; the reload never writes it
  CONSTRAINT PK_TPGROUP PRIMARY KEY (FID) USING INDEX RDB$2
);

-- Extra barcodes; a code may repeat (duplicates are checked by the program).
CREATE TABLE TSHKOD (
  FID     INTEGER NOT NULL,
  FKOD    CHAR(6),
  FSHKOD  CHAR(180),
  CONSTRAINT PK_TSHKOD PRIMARY KEY (FID)
);

-- Counterparties and own firms. FPRIZNAK: 0 own, 1 supplier, 2 buyer, 3 deleted.
CREATE TABLE TFIRM (
  FID            INTEGER NOT NULL,
  FOBJECT        CHAR(12) NOT NULL,
  FSHORTNAME     CHAR(80),
  FFULLNAME      CHAR(250),
  FADDRESS       CHAR(250),
  FINN           VARCHAR(30),
  FKPP           VARCHAR(30),
  FBIK           VARCHAR(15),
  FBANK          VARCHAR(250),
  FCORDEP        VARCHAR(50),
  FRASDEP        VARCHAR(50),
  FIPOGRN        VARCHAR(30),
  FIPSVSER       VARCHAR(30),
  FIPSVNUM       VARCHAR(30),
  FIPSVGIVE      VARCHAR(250),
  FIPSVDATE      DATE,
  FPRIZNAK       INTEGER,
  FSKIDKA_POKUP  DOUBLE PRECISION,
  CONSTRAINT PK_TFIRM PRIMARY KEY (FID)
);

-- FMOL: profile text; "reserv" marks a reserve warehouse.
CREATE TABLE TSKLAD (
  FID     INTEGER NOT NULL,
  FKOD    CHAR(5) NOT NULL,
  FDESCR  CHAR(100) NOT NULL,
  FMOL    CHAR(100) NOT NULL,
  CONSTRAINT PK_TSKLAD PRIMARY KEY (FID)
);

CREATE TABLE TPROIZV (
  FID     INTEGER NOT NULL,
  FDESCR  CHAR(160),
  FINN    CHAR(20) NOT NULL,
  FOKPO   CHAR(20),
  FKPP    CHAR(20),
  FUD     INTEGER DEFAULT 0,
  CONSTRAINT PK_TPROIZV PRIMARY KEY (FID)
);

/* ===================================================================
 * Stock ledger
 * =================================================================== */

-- One row per movement; the order of FID is the order of movements.
-- FKODOB: 1 in, 2 out, 0 neither. FITOGO is filled by trigger TOSTATOK_BI.
-- The first 17 columns (FID..FCODEDOC) form the posting datasets' row.
CREATE TABLE TOSTATOK (
  FID       INTEGER NOT NULL,
  FNUMDOC   CHAR(9),
  FDATE     DATE,
  FTIME     TIME,
  FTOVAR    INTEGER,
  FKOL      DOUBLE PRECISION,
  FUP       INTEGER,
  FCENAZ    DOUBLE PRECISION,
  FCENAR    DOUBLE PRECISION,
  FSUMZS    DOUBLE PRECISION,
  FSUMRS    DOUBLE PRECISION,
  FNS       INTEGER,
  FSCLAD    INTEGER,
  FPFIRM    CHAR(12),
  FKODOB    INTEGER,
  FITOGO    DOUBLE PRECISION,
  FCODEDOC  SMALLINT,
  FCENAO    DOUBLE PRECISION,
  FSUMOS    DOUBLE PRECISION,
  CONSTRAINT PK_TOSTATOK PRIMARY KEY (FID)
);

-- Kept balances, so that stock on a date never groups the ledger. Kept by the ledger's
-- triggers (see TOSTATOK_BI) and rebuilt from the ledger by the program's
-- stock::rebuildKeptBalances. Rows without goods or warehouse are no balance
-- and are not kept.
-- The newest ledger row by FID of each warehouse and goods item, with the
-- columns the stock procedures give of it: today's stock, the sale's path,
-- then reads no ledger row. The ledger's update trigger keeps them equal.
CREATE TABLE TOSTATOK_LAST (
  FSCLAD    INTEGER NOT NULL,
  FTOVAR    INTEGER NOT NULL,
  FID       INTEGER NOT NULL,
  FNUMDOC   CHAR(9),
  FDATE     DATE,
  FTIME     TIME,
  FKOL      DOUBLE PRECISION,
  FUP       INTEGER,
  FCENAZ    DOUBLE PRECISION,
  FCENAR    DOUBLE PRECISION,
  FSUMZS    DOUBLE PRECISION,
  FSUMRS    DOUBLE PRECISION,
  FNS       INTEGER,
  FPFIRM    CHAR(12),
  FKODOB    INTEGER,
  FITOGO    DOUBLE PRECISION,
  FCODEDOC  SMALLINT,
  -- The pair's latest month (its first day) with a dated row; NULL if none.
  FMONTH    DATE,
  -- The goods' catalogue columns the stock procedures give, so that they read
  -- no catalogue row: NULL while the goods have no catalogue row. Kept by
  -- TNOMENKL_KEPT and by the ledger's triggers when they add a pair. The
  -- texts hold the catalogue's padded text as VARCHAR (see SP_GETOSTATOK_A).
  FDESCR    VARCHAR(420),
  FGROUP    INTEGER,
  FSHKOD2   VARCHAR(180),
  FKOD      CHAR(6),
  CONSTRAINT PK_TOSTATOK_LAST PRIMARY KEY (FSCLAD, FTOVAR)
);

-- Month closings: for each warehouse, goods item and month FMONTH (its first
-- day) in which the pair has a row dated, other than the pair's latest such
-- month, the row with the highest FID among the pair's rows dated on or
-- before the month's last day. The latest month's closing is the pair's
-- TOSTATOK_LAST row, so a posting in the current month writes no row here;
-- the first posting of a new month adds the closing of the month left.
CREATE TABLE TOSTATOK_MONTH (
  FSCLAD  INTEGER NOT NULL,
  FTOVAR  INTEGER NOT NULL,
  FMONTH  DATE NOT NULL,
  FID     INTEGER NOT NULL,
  -- Descending: "the last month up to M" is the first key from M down.
  CONSTRAINT PK_TOSTATOK_MONTH PRIMARY KEY (FSCLAD, FTOVAR, FMONTH) USING DESCENDING INDEX PK_TOSTATOK_MONTH
);

/* ===================================================================
 * Receipts (purchase, write-off, assembly, return, posting, transfer)
 * =================================================================== */

CREATE TABLE TDPRICHOD (
  FID      INTEGER NOT NULL,
  FNUMDOC  CHAR(9),
  FSUMZ    DOUBLE PRECISION,
  FSUMR    DOUBLE PRECISION,
  FDATE    DATE,
  FTIME    TIME,
  FFIRM    CHAR(12),
  FSCLAD   INTEGER,
  FRORDER  INTEGER,
  FOSN     CHAR(100),
  FAVTOR   CHAR(40),
  FPFIRM   CHAR(12),
  FUD      INTEGER DEFAULT 0,
  CONSTRAINT PK_TDPRICHOD PRIMARY KEY (FID)
);

-- FSUMOS before FCENAO: the purchase transfer file follows this order.
CREATE TABLE TDDPRICHOD (
  FID      INTEGER NOT NULL,
  FNUMDOC  CHAR(9),
  FSHKOD   CHAR(180),
  FTOVAR   INTEGER,
  FKOD     CHAR(6),
  FDESCR   CHAR(420),              -- full goods name, as in TNOMENKL
  FKOL     DOUBLE PRECISION,
  FIZM     CHAR(5),
  FKOLUP   DOUBLE PRECISION,
  FCENAR   DOUBLE PRECISION,
  FCENAZ   DOUBLE PRECISION,
  FSUMZS   DOUBLE PRECISION,
  FSUMRS   DOUBLE PRECISION,
  FUP      INTEGER,
  FNS      INTEGER,
  FPROZ    INTEGER,
  FSUMOS   DOUBLE PRECISION,
  FCENAO   DOUBLE PRECISION,
  CONSTRAINT PK_TDDPRICHOD PRIMARY KEY (FID)
);

-- A transfer has two rows with the same FNUMDOC.
-- FREG2 has no default: an unset kind must not read as a purchase (0).
CREATE TABLE TJPRICHOD (
  FID       INTEGER NOT NULL,
  FNUMDOC   CHAR(9),
  FSUMZ     DOUBLE PRECISION,
  FSUMR     DOUBLE PRECISION,
  FDATE     DATE,
  FTIME     TIME,
  FREG1     INTEGER,
  FREG2     INTEGER,
  FREG3     INTEGER,
  FREG4     INTEGER,
  FPFIRM    CHAR(12),
  FUD       INTEGER DEFAULT 0,
  FDOCKASS  INTEGER,
  FSKLAD    INTEGER,
  CONSTRAINT PK_TJPRICHOD PRIMARY KEY (FID)
);

/* ===================================================================
 * Sales
 * =================================================================== */

CREATE TABLE TDRASCHOD (
  FID      INTEGER NOT NULL,
  FNUMDOC  CHAR(9),
  FSUMZ    DOUBLE PRECISION,
  FSUMR    DOUBLE PRECISION,
  FDATE    DATE,
  FTIME    TIME,
  FFIRM    CHAR(12),
  FSCLAD   INTEGER,
  FPORDER  INTEGER,
  FOSN     CHAR(40),
  FAVTOR   CHAR(40),
  FPFIRM   CHAR(12),
  FUD      INTEGER DEFAULT 0,
  CONSTRAINT PK_TDRASCHOD PRIMARY KEY (FID)
);

-- Sale and wholesale lines (wholesale: FNUMDOC = '-' || TJOPT.FID).
-- Physical order = the sales transfer file order, read by position.
CREATE TABLE TDDRASCHOD (
  FNS       INTEGER,
  FTOVAR    INTEGER,
  FDESCR    CHAR(420),             -- full goods name, as in TNOMENKL
  FIZM      CHAR(5),
  FUP       INTEGER,
  FKOL      DOUBLE PRECISION,
  FCENAR    DOUBLE PRECISION,
  FSUMRS    DOUBLE PRECISION,
  FCENAZ    DOUBLE PRECISION,
  FSUMZS    DOUBLE PRECISION,
  FSN       CHAR(180),
  FNUMDOC   CHAR(9),
  FKOLUP    DOUBLE PRECISION,
  FSKIDKA   DOUBLE PRECISION,
  FSKIDKAD  DOUBLE PRECISION,
  FID       INTEGER NOT NULL,
  FSHKOD    CHAR(180),             -- scanned codes joined by ';' (writer stops when full)
  FKOD      CHAR(6),
  FSUMOS    DOUBLE PRECISION,
  FCENAO    DOUBLE PRECISION,
  FMARKA    CHAR(180),
  CONSTRAINT PK_TDDRASCHOD PRIMARY KEY (FID)
);

-- FREG3 is the print queue (0 none, 1 queued, 3 done), polled by the print service.
CREATE TABLE TJRASCHOD (
  FID       INTEGER NOT NULL,
  FNUMDOC   CHAR(9),
  FSUMZ     DOUBLE PRECISION,
  FSUMR     DOUBLE PRECISION,
  FDATE     DATE,
  FTIME     TIME,
  FREG1     INTEGER,
  FREG2     INTEGER,
  FREG3     INTEGER,
  FREG4     INTEGER,
  FPFIRM    CHAR(12),
  FUD       INTEGER DEFAULT 0,
  FDOCKASS  INTEGER,
  FSKLAD    INTEGER,
  FNUMFR    CHAR(12),
  FBEZNAL   SMALLINT,
  CONSTRAINT PK_TJRASCHOD PRIMARY KEY (FID)
);

/* ===================================================================
 * Cash
 * The cash book's running balance is computed by the program when it
 * posts an order (never recomputed), so there is no trigger here.
 * =================================================================== */

-- Cash receipt orders. FFIRM/FPOST hold names (up to a client's 200),
-- FFIO a typed name plus a blank.
CREATE TABLE TKASSAP (
  FID        INTEGER NOT NULL,
  FDOCSCLAD  INTEGER NOT NULL,
  FNUMDOC    VARCHAR(9) NOT NULL,
  FITOGO     DOUBLE PRECISION NOT NULL,
  FSUMDOC    DOUBLE PRECISION NOT NULL,
  FDATE      DATE NOT NULL,
  FTIME      TIME NOT NULL,
  FFIRM      VARCHAR(200) NOT NULL,
  FPOST      VARCHAR(200) NOT NULL,
  FSCLAD     INTEGER NOT NULL,
  FAVTOR     VARCHAR(80) NOT NULL,
  FFIO       VARCHAR(250) NOT NULL,
  FUD        INTEGER DEFAULT 0 NOT NULL,
  FZ         SMALLINT DEFAULT 0,   -- shift figures count FZ<>1; some writers omit it
  FBEZNAL    SMALLINT,             -- 1 = card; left empty for cash
  CONSTRAINT PK_TKASSAP PRIMARY KEY (FID)
);

-- Cash outflow orders: same columns as TKASSAP.
CREATE TABLE TKASSAR (
  FID        INTEGER NOT NULL,
  FDOCSCLAD  INTEGER NOT NULL,
  FNUMDOC    VARCHAR(9) NOT NULL,
  FITOGO     DOUBLE PRECISION NOT NULL,
  FSUMDOC    DOUBLE PRECISION NOT NULL,
  FDATE      DATE NOT NULL,
  FTIME      TIME NOT NULL,
  FFIRM      VARCHAR(200) NOT NULL,
  FPOST      VARCHAR(200) NOT NULL,
  FSCLAD     INTEGER NOT NULL,
  FAVTOR     VARCHAR(80) NOT NULL,
  FFIO       VARCHAR(250) NOT NULL,
  FUD        INTEGER DEFAULT 0 NOT NULL,
  FZ         SMALLINT DEFAULT 0,
  FBEZNAL    SMALLINT,
  CONSTRAINT PK_TKASSAR PRIMARY KEY (FID)
);

-- Cash book; the order of FID is the order of the book.
CREATE TABLE TKASSA (
  FID        INTEGER NOT NULL,
  FDOCSCLAD  INTEGER NOT NULL,
  FNUMDOC    VARCHAR(9) NOT NULL,
  FITOGO     DOUBLE PRECISION NOT NULL,
  FSUMDOC    DOUBLE PRECISION NOT NULL,
  FDATE      DATE NOT NULL,
  FTIME      TIME NOT NULL,
  FFIRM      VARCHAR(12) NOT NULL,
  FSCLAD     INTEGER NOT NULL,
  FAVTOR     VARCHAR(80) NOT NULL,
  FUD        INTEGER DEFAULT 0 NOT NULL,
  FPOST      VARCHAR(12),
  FFIO       VARCHAR(250),
  FOBOROT    VARCHAR(12),
  CONSTRAINT PK_TKASSA PRIMARY KEY (FID)
);

-- One row that every cash writer updates before it reads the book's
-- balance: a second workstation writing cash at the same moment waits for
-- the first and then fails with an update conflict (its snapshot is older
-- than the first one's rows), so two desks never compute their balances
-- from the same newest book row. Posted again, in a new transaction, it
-- counts the first one's rows.
CREATE TABLE TKASSA_LOCK (
  FID     INTEGER NOT NULL,
  FCOUNT  INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_TKASSA_LOCK PRIMARY KEY (FID)
);

/* ===================================================================
 * Client cards
 * =================================================================== */

-- FSCHET (prepaid balance) was added last and stays last.
CREATE TABLE TVIP (
  FID         INTEGER NOT NULL,
  FOBJECT     CHAR(12),
  FSHORTNAME  VARCHAR(200),
  FSHKOD      CHAR(180),
  FSKIDKA     DOUBLE PRECISION,
  FUD         INTEGER DEFAULT 0,
  FSKIDKAM    DOUBLE PRECISION,
  DOC1        VARCHAR(180),
  DOC2        VARCHAR(180),
  DOC3        VARCHAR(180),
  DOC4        VARCHAR(180),
  DOC5        VARCHAR(180),
  DOC6        VARCHAR(180),
  DOC7        VARCHAR(180),
  DOC8        VARCHAR(180),
  FSCHET      DOUBLE PRECISION,
  CONSTRAINT PK_TVIP PRIMARY KEY (FID)
);

/* ===================================================================
 * Stocktaking, packages, labels, containers, repricing
 * =================================================================== */

-- FFIRM is the firm's key (TFIRM.FID), not its code.
CREATE TABLE TINV (
  FID     INTEGER NOT NULL,
  FDATE   DATE,
  FTIME   TIME,
  FFIRM   INTEGER,
  FSKLAD  INTEGER,
  FOSN    CHAR(40),
  FAVTOR  CHAR(40),
  FSUMD   DOUBLE PRECISION,
  FSUMR   DOUBLE PRECISION,
  FSUMZ   DOUBLE PRECISION,
  FREG    SMALLINT,
  CONSTRAINT PK_TINV PRIMARY KEY (FID)
);

-- FNUMDOC holds TINV.FID, so INTEGER (SMALLINT would overflow at 32,767).
CREATE TABLE TINVS (
  FID      INTEGER NOT NULL,
  FNUMDOC  INTEGER,
  FNS      INTEGER,
  FTOVAR   INTEGER,
  FDESCR   CHAR(420),
  FKOLPC   DOUBLE PRECISION,
  FKOLF    DOUBLE PRECISION,
  FKOLD    DOUBLE PRECISION,
  FCENAR   DOUBLE PRECISION,
  FSUMRS   DOUBLE PRECISION,
  FSUMRD   DOUBLE PRECISION,
  FCENAZ   DOUBLE PRECISION,
  FSUMZS   DOUBLE PRECISION,
  CONSTRAINT PK_TINVS PRIMARY KEY (FID)
);

-- Package counts; running totals are written by the program.
CREATE TABLE TUPAK (
  FID     INTEGER NOT NULL,
  FTOVAR  INTEGER,
  FDATE   DATE,
  FDESCR  CHAR(420),
  FUPAK   INTEGER,
  FKOLVO  DOUBLE PRECISION,
  FUD     INTEGER DEFAULT 0,
  FSKLAD  INTEGER,
  CONSTRAINT PK_TUPAK PRIMARY KEY (FID)
);

-- Packed-goods labels; FKOLVO in grams, FTOVAR 0 on a container label.
CREATE TABLE TFASOVKA (
  FID     INTEGER NOT NULL,
  FTOVAR  INTEGER,
  FKOLVO  DOUBLE PRECISION,
  FSHKOD  CHAR(180),
  FCENAR  DOUBLE PRECISION,
  FSUMR   DOUBLE PRECISION,
  FDESCR  CHAR(420),
  CONSTRAINT PK_TFASOVKA PRIMARY KEY (FID)
);

-- Returnable containers. The settings window runs this very statement
-- (and CREATE GENERATOR GEN_TTARA_ID) and ignores "already exists";
-- created here too because the sale writes to it whenever containers are on.
-- Must come after TNOMENKL: its unnamed PK takes the next free RDB$PRIMARYn.
CREATE TABLE TTARA (FID integer not null,Femk integer,fkol integer,fdate date,fvid smallint, PRIMARY KEY (FID) );

-- Repricing log (old and new prices, stock on the date).
CREATE TABLE TPCN (
  FID      INTEGER NOT NULL,
  FTOVAR   INTEGER,
  FCENARO  DOUBLE PRECISION,
  FCENAZO  DOUBLE PRECISION,
  FCENARN  DOUBLE PRECISION,
  FCENAZN  DOUBLE PRECISION,
  FKOL     DOUBLE PRECISION,
  FSUMZN   DOUBLE PRECISION,
  FSUMRN   DOUBLE PRECISION,
  FSUMZO   DOUBLE PRECISION,
  FSUMRO   DOUBLE PRECISION,
  FDATE    DATE,
  FTIME    TIME,
  FDESCR   CHAR(420),
  FOSN     CHAR(100),
  CONSTRAINT PK_TPCN PRIMARY KEY (FID)
);

/* ===================================================================
 * Wholesale, assembly, supplier requests
 * =================================================================== */

-- FFIRM is the own firm's key. FSUMO is money: DOUBLE, not single FLOAT.
CREATE TABLE TJOPT (
  FID       INTEGER NOT NULL,
  FNUMDOC   CHAR(9),
  FSUMO     DOUBLE PRECISION,
  FDATE     DATE,
  FTIME     TIME,
  FREG1     INTEGER,
  FREG2     INTEGER,
  FREG3     INTEGER DEFAULT 0,
  FCODEDOC  INTEGER,
  FPCN      CHAR(2400),
  FUD       INTEGER DEFAULT 0,
  FCLIENT   INTEGER,
  FSKLAD    INTEGER,
  FFIRM     INTEGER,
  FOSN      CHAR(60),
  FAVTOR    CHAR(60),
  CONSTRAINT PK_TJOPT PRIMARY KEY (FID)
);

-- The add does not set FUD and the list filters fud<>1.
CREATE TABLE TCLIOPT (
  FID         INTEGER NOT NULL,
  FSHORTNAME  CHAR(80),
  FFULLNAME   CHAR(250),
  FADDRESS    CHAR(250),
  FINN        VARCHAR(30),
  FKPP        VARCHAR(30),
  FBIK        VARCHAR(15),
  FBANK       VARCHAR(250),
  FCORDEP     VARCHAR(50),
  FRASDEP     VARCHAR(50),
  FIPOGRN     VARCHAR(30),
  FUD         INTEGER DEFAULT 0,
  CONSTRAINT PK_TCLIOPT PRIMARY KEY (FID)
);

-- Assembly cost sheets. FZATR receives a goods name for materials.
CREATE TABLE TCALC (
  FID       INTEGER NOT NULL,
  FTOVAR    INTEGER,
  FDATE     DATE,
  FDESCR    CHAR(200),
  FZATR     CHAR(420),
  FSUMZATR  DOUBLE PRECISION,
  FUD       INTEGER DEFAULT 0,
  FKOLVO    DOUBLE PRECISION,
  CONSTRAINT PK_TCALC PRIMARY KEY (FID)
);

-- Supplier request lines; FNUMDOC is drawn from GEN_TZP_ID too.
CREATE TABLE TZP (
  FID      INTEGER NOT NULL,
  FNUMDOC  INTEGER,
  FTOVAR   INTEGER,
  FDESCR   CHAR(420),
  FIZM     CHAR(5),
  FKOL     DOUBLE PRECISION,
  FCENAZ   DOUBLE PRECISION,
  FSUMZ    DOUBLE PRECISION,
  FDATE    DATE,
  FTIME    TIME,
  FFIRM    CHAR(12),
  FPOST    CHAR(12),
  FUD      INTEGER DEFAULT 0,
  CONSTRAINT PK_TZP PRIMARY KEY (FID)
);

/* ===================================================================
 * Services
 * FFIRM columns here hold the firm's key (TFIRM.FID).
 * =================================================================== */

CREATE TABLE TUSLUGA (
  FID         INTEGER NOT NULL,
  FUSLUGA     INTEGER,
  FDATE       DATE,
  FDESCR      CHAR(100),
  FSHKOD      CHAR(180),
  FCOMMENT    CHAR(180),
  FDOPF       CHAR(180),
  FCENA       DOUBLE PRECISION,
  FGROUP      INTEGER,
  FUD         INTEGER DEFAULT 0,
  FMAXSKIDKA  DOUBLE PRECISION,
  FFIRM       INTEGER,
  CONSTRAINT PK_TUSLUGA PRIMARY KEY (FID)
);

CREATE TABLE TGUSLUGA (
  FID     INTEGER NOT NULL,
  FDESCR  CHAR(100),
  FUD     INTEGER DEFAULT 0,
  CONSTRAINT PK_TGUSLUGA PRIMARY KEY (FID)
);

-- Staff. The add writes only fid, ffio, ffirm, fud: the other required
-- columns get defaults (the list shows the creation date and time).
CREATE TABLE TMASTERS (
  FID      INTEGER NOT NULL,
  FNUMDOC  CHAR(9) DEFAULT '' NOT NULL,
  FDATE    DATE DEFAULT CURRENT_DATE NOT NULL,
  FTIME    TIME DEFAULT CURRENT_TIME NOT NULL,
  FSUM     DOUBLE PRECISION DEFAULT 0 NOT NULL,
  FITOGO   DOUBLE PRECISION,
  FFIO     CHAR(100),
  FFIRM    INTEGER,
  FUD      SMALLINT DEFAULT 0,
  CONSTRAINT PK_TMASTERS PRIMARY KEY (FID)
);

-- FKO: 1 cash, 2 return, 3 subscription, 4 card.
CREATE TABLE TJUSLUGA (
  FID      INTEGER NOT NULL,
  FFIRM    INTEGER,
  FCLIENT  INTEGER,
  FTIME    TIME,
  FDATE    DATE,
  FSUM     DOUBLE PRECISION,
  FKO      SMALLINT,
  FMAST    INTEGER,
  CONSTRAINT PK_TJUSLUGA PRIMARY KEY (FID)
);

-- FNUMDOC = TJUSLUGA.FID, 0 while pending.
CREATE TABLE TDDUSLUGA (
  FID         INTEGER NOT NULL,
  FNUMDOC     INTEGER NOT NULL,
  FUSLUGA     INTEGER,
  FDATE       DATE,
  FTIME       TIME,
  FDESCR      CHAR(100),
  FSHKOD      CHAR(180),
  FCOMMENT    CHAR(180),
  FDOPF       CHAR(180),
  FCENA       DOUBLE PRECISION,
  FGROUP      INTEGER,
  FMAXSKIDKA  DOUBLE PRECISION,
  FFIRM       INTEGER,
  FCLIENT     INTEGER,
  FMAST       INTEGER,
  CONSTRAINT PK_TDDUSLUGA PRIMARY KEY (FID)
);

-- Services cash; read only, no generator. FSUM's sign is the direction.
CREATE TABLE TKASSAU (
  FID      INTEGER NOT NULL,
  FNUMDOC  INTEGER,
  FSUM     DOUBLE PRECISION,
  FDATE    DATE,
  FTIME    TIME,
  FFIRM    INTEGER,
  FAVTOR   CHAR(40),
  FCLIENT  INTEGER,
  FKO      INTEGER,
  FZ       INTEGER,
  CONSTRAINT PK_TKASSAU PRIMARY KEY (FID)
);

/* ===================================================================
 * Miscellaneous
 * =================================================================== */

-- External programs menu.
CREATE TABLE TMODUL (
  FID        INTEGER NOT NULL,
  FDESCR     CHAR(30),
  FFULLNAME  CHAR(250),
  CONSTRAINT PK_TMODUL PRIMARY KEY (FID)
);

-- Read-only stubs: nothing writes them, but statements run against them
-- (shipment date check, warehouse deletion, period error list).
CREATE TABLE TDOTGRUZ (
  FID    INTEGER NOT NULL,
  FDATE  DATE,
  CONSTRAINT PK_TDOTGRUZ PRIMARY KEY (FID)
);

CREATE TABLE TALCJ (
  FID     INTEGER NOT NULL,
  FSKLAD  INTEGER,
  CONSTRAINT PK_TALCJ PRIMARY KEY (FID)
);

CREATE TABLE TDDS (
  FID      INTEGER NOT NULL,
  FTOVAR   INTEGER,
  FNUMDOC  CHAR(9),
  CONSTRAINT PK_TDDS PRIMARY KEY (FID)
);

/* ===================================================================
 * Generators: GEN_<table>_ID, read with SELECT GEN_ID(<gen>, 1).
 * Names are unquoted (stored upper case); the program reads some quoted.
 * =================================================================== */

CREATE GENERATOR GEN_TCLIOPT_ID;
CREATE GENERATOR GEN_TDDPRICHOD_ID;
CREATE GENERATOR GEN_TDDRASCHOD_ID;
CREATE GENERATOR GEN_TDDUSLUGA_ID;
CREATE GENERATOR GEN_TDPRICHOD_ID;
CREATE GENERATOR GEN_TDRASCHOD_ID;
CREATE GENERATOR GEN_TFASOVKA_ID;
CREATE GENERATOR GEN_TFIRM_ID;
CREATE GENERATOR GEN_TGUSLUGA_ID;
CREATE GENERATOR GEN_TINV_ID;
CREATE GENERATOR GEN_TINVS_ID;
CREATE GENERATOR GEN_TJOPT_ID;
CREATE GENERATOR GEN_TJPRICHOD_ID;
CREATE GENERATOR GEN_TJRASCHOD_ID;
CREATE GENERATOR GEN_TJUSLUGA_ID;
CREATE GENERATOR GEN_TKASSA_ID;
CREATE GENERATOR GEN_TKASSAP_ID;
CREATE GENERATOR GEN_TKASSAR_ID;
CREATE GENERATOR GEN_TMASTERS_ID;
CREATE GENERATOR GEN_TMODUL_ID;
CREATE GENERATOR GEN_TNOMENKL_ID;
CREATE GENERATOR GEN_TOSTATOK_ID;
CREATE GENERATOR GEN_TPCN_ID;
CREATE GENERATOR GEN_TPGROUP_ID;
CREATE GENERATOR GEN_TPROIZV_ID;
CREATE GENERATOR GEN_TSKLAD_ID;
CREATE GENERATOR GEN_TTARA_ID;
CREATE GENERATOR GEN_TUPAK_ID;
CREATE GENERATOR GEN_TUSLUGA_ID;
CREATE GENERATOR GEN_TVIP_ID;
CREATE GENERATOR GEN_TZP_ID;
CREATE GENERATOR GEN_Tcalc_ID;     -- stored as GEN_TCALC_ID; read unquoted
CREATE GENERATOR GEN_TSHKOD;       -- no _ID suffix: the program reads this name
