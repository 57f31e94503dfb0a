/*
 * derado7re: creates the shop database in the current folder.
 * Run:  cd <program folder> && isql-fb -q -bail -i db/create.sql
 * Firebird 3, dialect 3, UTF8. Page size 8192: a UTF8 CHAR(420) index key
 * (goods name) needs 1,680 bytes and does not fit a 4096 page.
 */
SET SQL DIALECT 3;
-- Literals below (seed names) are UTF-8 text.
SET NAMES UTF8;
CREATE DATABASE 'derado7re.fdb' USER 'SYSDBA' PASSWORD 'quartzfog'
  PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;

/* ===================================================================
 * Schema version: the number of the last upgrade step (db/upgrade) whose
 * schema this database has. This script makes the newest schema whole; the
 * program brings an older database up step by step at connect and refuses a
 * newer one. A database without this table is version 0.
 * =================================================================== */

-- One row, FID 1.
CREATE TABLE TDB_VERSION (
  FID       INTEGER NOT NULL,
  FVERSION  INTEGER NOT NULL,
  CONSTRAINT PK_TDB_VERSION PRIMARY KEY (FID)
);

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
  FKOD       CHAR(20),            -- the key's decimal text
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
  FKOD    CHAR(20),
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
  FKOD      CHAR(20),
  CONSTRAINT PK_TOSTATOK_LAST PRIMARY KEY (FSCLAD, FTOVAR)
);

-- Each goods item's stock over every warehouse: its kept rows' balances
-- summed and their latest date (an undated row counts as the farthest), one
-- row per goods item with kept rows. Kept by TOSTATOK_LAST_GOODS and rebuilt
-- with the kept balances; a list sorted by the goods' stock walks its index.
CREATE TABLE TOSTATOK_GOODS (
  STOCK_TOVAR  INTEGER NOT NULL,
  STOCK_SUM    DOUBLE PRECISION,
  STOCK_AHEAD  DATE NOT NULL,
  CONSTRAINT PK_TOSTATOK_GOODS PRIMARY KEY (STOCK_TOVAR)
);

-- The purchase (side 1, TJPRICHOD) and sale (side 2, TJRASCHOD) journals'
-- rows summed per day, warehouse, state, kind and deleted mark, in each
-- writer's own rows (JDAY_STRIPE: the writing attachment, 0 for a rebuild)
-- so that desks posting at once never wait on one another's totals. A
-- report sums the stripes; a row may hold a negative part of a total.
-- The sums are in ten-thousandths, the journals' four places, kept exact.
CREATE TABLE TJOURNAL_DAYS (
  JDAY_SIDE    SMALLINT NOT NULL,
  JDAY_DATE    DATE,
  JDAY_SKLAD   INTEGER,
  JDAY_REG1    INTEGER,
  JDAY_REG2    INTEGER,
  JDAY_UD      INTEGER,
  JDAY_STRIPE  BIGINT NOT NULL,
  JDAY_COUNT   INTEGER NOT NULL,
  JDAY_SUMZ    BIGINT NOT NULL,
  JDAY_SUMR    BIGINT NOT NULL
);

-- Month closings: for each warehouse, goods item and month from the pair's
-- first month with a dated row up to the month before its latest one
-- (TOSTATOK_LAST.FMONTH), the row with the highest FID among the pair's rows
-- dated on or before the month's last day: stock at a month's end is a plain
-- read of one month's closings. One row a pair and year, F1..F12 its months;
-- a month outside that span is NULL, and a year without a closing has no row.
-- Beside each month's key its row's date (D), balance FITOGO (Q) and prices
-- FCENAZ (Z) and FCENAR (R), kept equal to the row's: stock and its sums on a
-- past date read no ledger row for a pair whose closing is dated up to it.
-- The latest month's closing is the pair's TOSTATOK_LAST row, so a posting in
-- the current month writes nothing here; the first posting of a new month
-- closes the months since the pair's latest one.
CREATE TABLE TOSTATOK_CLOSE (
  FSCLAD  INTEGER NOT NULL,
  FYEAR   SMALLINT NOT NULL,
  FTOVAR  INTEGER NOT NULL,
  F1      INTEGER,
  F2      INTEGER,
  F3      INTEGER,
  F4      INTEGER,
  F5      INTEGER,
  F6      INTEGER,
  F7      INTEGER,
  F8      INTEGER,
  F9      INTEGER,
  F10     INTEGER,
  F11     INTEGER,
  F12     INTEGER,
  D1    DATE,
  D2    DATE,
  D3    DATE,
  D4    DATE,
  D5    DATE,
  D6    DATE,
  D7    DATE,
  D8    DATE,
  D9    DATE,
  D10   DATE,
  D11   DATE,
  D12   DATE,
  Q1    DOUBLE PRECISION,
  Q2    DOUBLE PRECISION,
  Q3    DOUBLE PRECISION,
  Q4    DOUBLE PRECISION,
  Q5    DOUBLE PRECISION,
  Q6    DOUBLE PRECISION,
  Q7    DOUBLE PRECISION,
  Q8    DOUBLE PRECISION,
  Q9    DOUBLE PRECISION,
  Q10   DOUBLE PRECISION,
  Q11   DOUBLE PRECISION,
  Q12   DOUBLE PRECISION,
  Z1    DOUBLE PRECISION,
  Z2    DOUBLE PRECISION,
  Z3    DOUBLE PRECISION,
  Z4    DOUBLE PRECISION,
  Z5    DOUBLE PRECISION,
  Z6    DOUBLE PRECISION,
  Z7    DOUBLE PRECISION,
  Z8    DOUBLE PRECISION,
  Z9    DOUBLE PRECISION,
  Z10   DOUBLE PRECISION,
  Z11   DOUBLE PRECISION,
  Z12   DOUBLE PRECISION,
  R1    DOUBLE PRECISION,
  R2    DOUBLE PRECISION,
  R3    DOUBLE PRECISION,
  R4    DOUBLE PRECISION,
  R5    DOUBLE PRECISION,
  R6    DOUBLE PRECISION,
  R7    DOUBLE PRECISION,
  R8    DOUBLE PRECISION,
  R9    DOUBLE PRECISION,
  R10   DOUBLE PRECISION,
  R11   DOUBLE PRECISION,
  R12   DOUBLE PRECISION,
  CONSTRAINT PK_TOSTATOK_CLOSE PRIMARY KEY (FSCLAD, FYEAR, FTOVAR)
);

-- Each goods item's ledger rows per year over every warehouse, for reports
-- over whole months: receipts (FKODOB 1, FCODEDOC 1), sales (FKODOB 2,
-- FCODEDOC 2) as quantity (QIN, QOUT) and count of rows with a quantity
-- (CIN, COUT), and the retail sum of every outgoing row (SOUT). Column k
-- holds the year's sums from January up to month k (quantities and sums in
-- ten-thousandths, each row's value rounded to them), so months a..b are
-- column b less column a-1. FROWS counts the rows counted in the year; a
-- goods item and year without them has no row. Kept by TOSTATOK_YEAR_KEEP
-- and rebuilt by SP_YEAR_REBUILD.
CREATE TABLE TOSTATOK_YEAR (
  FYEAR   SMALLINT NOT NULL,
  FTOVAR  INTEGER NOT NULL,
  FROWS   INTEGER NOT NULL,
  QIN1 BIGINT NOT NULL, QIN2 BIGINT NOT NULL, QIN3 BIGINT NOT NULL, QIN4 BIGINT NOT NULL,
  QIN5 BIGINT NOT NULL, QIN6 BIGINT NOT NULL, QIN7 BIGINT NOT NULL, QIN8 BIGINT NOT NULL,
  QIN9 BIGINT NOT NULL, QIN10 BIGINT NOT NULL, QIN11 BIGINT NOT NULL, QIN12 BIGINT NOT NULL,
  CIN1 INTEGER NOT NULL, CIN2 INTEGER NOT NULL, CIN3 INTEGER NOT NULL, CIN4 INTEGER NOT NULL,
  CIN5 INTEGER NOT NULL, CIN6 INTEGER NOT NULL, CIN7 INTEGER NOT NULL, CIN8 INTEGER NOT NULL,
  CIN9 INTEGER NOT NULL, CIN10 INTEGER NOT NULL, CIN11 INTEGER NOT NULL, CIN12 INTEGER NOT NULL,
  QOUT1 BIGINT NOT NULL, QOUT2 BIGINT NOT NULL, QOUT3 BIGINT NOT NULL, QOUT4 BIGINT NOT NULL,
  QOUT5 BIGINT NOT NULL, QOUT6 BIGINT NOT NULL, QOUT7 BIGINT NOT NULL, QOUT8 BIGINT NOT NULL,
  QOUT9 BIGINT NOT NULL, QOUT10 BIGINT NOT NULL, QOUT11 BIGINT NOT NULL, QOUT12 BIGINT NOT NULL,
  COUT1 INTEGER NOT NULL, COUT2 INTEGER NOT NULL, COUT3 INTEGER NOT NULL, COUT4 INTEGER NOT NULL,
  COUT5 INTEGER NOT NULL, COUT6 INTEGER NOT NULL, COUT7 INTEGER NOT NULL, COUT8 INTEGER NOT NULL,
  COUT9 INTEGER NOT NULL, COUT10 INTEGER NOT NULL, COUT11 INTEGER NOT NULL, COUT12 INTEGER NOT NULL,
  SOUT1 BIGINT NOT NULL, SOUT2 BIGINT NOT NULL, SOUT3 BIGINT NOT NULL, SOUT4 BIGINT NOT NULL,
  SOUT5 BIGINT NOT NULL, SOUT6 BIGINT NOT NULL, SOUT7 BIGINT NOT NULL, SOUT8 BIGINT NOT NULL,
  SOUT9 BIGINT NOT NULL, SOUT10 BIGINT NOT NULL, SOUT11 BIGINT NOT NULL, SOUT12 BIGINT NOT NULL,
  CONSTRAINT PK_TOSTATOK_YEAR PRIMARY KEY (FYEAR, FTOVAR)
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
  FKOD     CHAR(20),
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
  FKOD      CHAR(20),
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
  FDESK     VARCHAR(100),         -- the desk that saved it; empty in rows older than step 28
  FTAPE     SMALLINT,             -- the cashier's word on the tape where the register could not tell: 1 on it, 2 not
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
  FDESK      VARCHAR(100),         -- the desk that wrote it; empty in rows older than step 26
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
  FDESK      VARCHAR(100),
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

-- Book rows of sales posted on a server, waiting for their balance: the
-- posting writes its cash order at once and its book row here, without the
-- lock above; right after its commit the rows waiting are moved into TKASSA
-- in order, each with its running balance, under the lock. FORDER is the
-- order row's key, FRECEIPT 1 for TKASSAP and 0 for TKASSAR, FDELTA the
-- change of the balance; the rest are TKASSA's columns.
CREATE TABLE TKASSA_PENDING (
  FID        INTEGER NOT NULL,
  FORDER     INTEGER NOT NULL,
  FRECEIPT   SMALLINT NOT NULL,
  FDELTA     DOUBLE PRECISION NOT NULL,
  FDOCSCLAD  INTEGER NOT NULL,
  FNUMDOC    VARCHAR(9) NOT NULL,
  FSUMDOC    DOUBLE PRECISION NOT NULL,
  FDATE      DATE NOT NULL,
  FTIME      TIME NOT NULL,
  FFIRM      VARCHAR(12) NOT NULL,
  FSCLAD     INTEGER NOT NULL,
  FAVTOR     VARCHAR(80) NOT NULL,
  FPOST      VARCHAR(12),
  FFIO       VARCHAR(250),
  FOBOROT    VARCHAR(12),
  CONSTRAINT PK_TKASSA_PENDING PRIMARY KEY (FID)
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

-- A repricing list's header: reserved by its first posting attempt, marked
-- FPOSTED = 1 by the posting that succeeds, so no desk posts it twice.
CREATE TABLE TPCNDOC (
  FID      INTEGER NOT NULL,
  FPOSTED  SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_TPCNDOC PRIMARY KEY (FID)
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
CREATE GENERATOR GEN_TKASSA_PENDING_ID;
CREATE GENERATOR GEN_TMASTERS_ID;
CREATE GENERATOR GEN_TMODUL_ID;
CREATE GENERATOR GEN_TNOMENKL_ID;
CREATE GENERATOR GEN_TOSTATOK_ID;
CREATE GENERATOR GEN_TPCN_ID;
CREATE GENERATOR GEN_TPCNDOC_ID;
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

-- Sale lines start at 101: every log-in deletes TDDRASCHOD rows with FID<101.
-- SET GENERATOR rather than FROMID WITH, whose meaning changed in Firebird 4.
SET GENERATOR GEN_TDDRASCHOD_ID TO 100;

/* ===================================================================
 * Indexes for the hot paths. None is unique: barcodes may repeat and a
 * transfer has two journal rows per document number.
 * =================================================================== */

-- Catalogue. The goods list reads a page after or before a row in the order
-- of any grid column, so every such column has an ascending and a descending
-- index on (column, FID): Firebird walks an index one way only. The ascending
-- ones also serve the look-ups by barcode, group and name (equality or
-- STARTING WITH on the first segment). (FDESCR, FID) needs the 8 KiB page.
CREATE INDEX IDX_TNOMENKL_KOD_ID ON TNOMENKL (FKOD, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_ID_DESC ON TNOMENKL (FID);
CREATE INDEX IDX_TNOMENKL_SHKOD_ID ON TNOMENKL (FSHKOD, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_SHKOD_ID_DESC ON TNOMENKL (FSHKOD, FID);
CREATE INDEX IDX_TNOMENKL_GROUP_ID ON TNOMENKL (FGROUP, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_GROUP_ID_DESC ON TNOMENKL (FGROUP, FID);
CREATE INDEX IDX_TNOMENKL_CENAR_ID ON TNOMENKL (FCENAR, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_CENAR_ID_DESC ON TNOMENKL (FCENAR, FID);
CREATE INDEX IDX_TNOMENKL_CENAZ_ID ON TNOMENKL (FCENAZ, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_CENAZ_ID_DESC ON TNOMENKL (FCENAZ, FID);
CREATE INDEX IDX_TNOMENKL_KOLUP_ID ON TNOMENKL (FKOLUP, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_KOLUP_ID_DESC ON TNOMENKL (FKOLUP, FID);
CREATE INDEX IDX_TNOMENKL_IZM_ID ON TNOMENKL (FIZM, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_IZM_ID_DESC ON TNOMENKL (FIZM, FID);
CREATE INDEX IDX_TNOMENKL_IZGOT_ID ON TNOMENKL (FIZGOT, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_IZGOT_ID_DESC ON TNOMENKL (FIZGOT, FID);
CREATE INDEX IDX_TNOMENKL_SKLAD_ID ON TNOMENKL (FSKLAD, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_SKLAD_ID_DESC ON TNOMENKL (FSKLAD, FID);
CREATE INDEX IDX_TNOMENKL_SHKOD2_ID ON TNOMENKL (FSHKOD2, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_SHKOD2_ID_DESC ON TNOMENKL (FSHKOD2, FID);
CREATE INDEX IDX_TNOMENKL_DATAV_ID ON TNOMENKL (FDATAV, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_DATAV_ID_DESC ON TNOMENKL (FDATAV, FID);
CREATE INDEX IDX_TNOMENKL_STRANA_ID ON TNOMENKL (FSTRANA, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_STRANA_ID_DESC ON TNOMENKL (FSTRANA, FID);
CREATE INDEX IDX_TNOMENKL_SROK_ID ON TNOMENKL (FSROK, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_SROK_ID_DESC ON TNOMENKL (FSROK, FID);
CREATE INDEX IDX_TNOMENKL_MINOST_ID ON TNOMENKL (FMINOST, FID);
CREATE DESCENDING INDEX IDX_TNOMENKL_MINOST_ID_DESC ON TNOMENKL (FMINOST, FID);
-- FDESCR (CHAR(420) UTF8) fits a key alone but not with FID beside it, and
-- FCOMMENT (VARCHAR(520) UTF8, 2,080 bytes) not even alone: the list orders
-- them by their first 400 characters, blank-padded, followed by the key, one
-- expression unique per row. The program's order expressions must stay the
-- same text (catalog::goodsOrderExpression).
CREATE INDEX IDX_TNOMENKL_DESCR ON TNOMENKL (FDESCR);   -- STARTING WITH; needs the 8 KiB page
CREATE INDEX IDX_TNOMENKL_DESCR_ID ON TNOMENKL COMPUTED BY
  (cast(coalesce(substring(FDESCR from 1 for 400), '') as char(400)) || lpad(FID, 10, '0'));
CREATE DESCENDING INDEX IDX_TNOMENKL_DESCR_ID_DESC ON TNOMENKL COMPUTED BY
  (cast(coalesce(substring(FDESCR from 1 for 400), '') as char(400)) || lpad(FID, 10, '0'));
CREATE INDEX IDX_TNOMENKL_COMMENT_ID ON TNOMENKL COMPUTED BY
  (cast(coalesce(substring(FCOMMENT from 1 for 400), '') as char(400)) || lpad(FID, 10, '0'));
CREATE DESCENDING INDEX IDX_TNOMENKL_COMMENT_ID_DESC ON TNOMENKL COMPUTED BY
  (cast(coalesce(substring(FCOMMENT from 1 for 400), '') as char(400)) || lpad(FID, 10, '0'));
CREATE INDEX IDX_TSHKOD_SHKOD ON TSHKOD (FSHKOD);
CREATE INDEX IDX_TSHKOD_KOD ON TSHKOD (FKOD);
CREATE INDEX IDX_TVIP_SHKOD ON TVIP (FSHKOD);
-- The service sale window's lists, a page at a time: a firm's services by
-- name or by price and the clients by name, the key breaking ties.
CREATE INDEX IDX_TUSLUGA_FIRM_DESCR_ID ON TUSLUGA (FFIRM, FDESCR, FID);
CREATE INDEX IDX_TUSLUGA_FIRM_CENA_ID ON TUSLUGA (FFIRM, FCENA, FID);
CREATE INDEX IDX_TVIP_SHORTNAME_ID ON TVIP (FSHORTNAME, FID);
CREATE INDEX IDX_TFASOVKA_SHKOD ON TFASOVKA (FSHKOD);
CREATE INDEX IDX_TFIRM_OBJECT ON TFIRM (FOBJECT);

-- Ledger. The first one serves the trigger's predecessor and the current
-- balance (where ftovar=.. and fsclad=.. order by fid desc).
CREATE DESCENDING INDEX IDX_TOSTATOK_TOVAR_SKLAD_ID ON TOSTATOK (FTOVAR, FSCLAD, FID);
CREATE DESCENDING INDEX IDX_TOSTATOK_TOVAR_ID ON TOSTATOK (FTOVAR, FID);
CREATE DESCENDING INDEX IDX_TOSTATOK_ID_DESC ON TOSTATOK (FID);
CREATE INDEX IDX_TOSTATOK_SKLAD_DATE ON TOSTATOK (FSCLAD, FDATE);
-- One kind of movement in one warehouse over a period: the reference balance's
-- receipts, the goods report.
CREATE INDEX IDX_TOSTATOK_SKLAD_KIND_DATE ON TOSTATOK (FSCLAD, FKODOB, FCODEDOC, FDATE);
CREATE INDEX IDX_TOSTATOK_DATE ON TOSTATOK (FDATE);
CREATE INDEX IDX_TOSTATOK_NUMDOC_CODEDOC ON TOSTATOK (FNUMDOC, FCODEDOC);
-- The kept balances of one goods item in every warehouse: the sale's
-- same-barcode chooser lists them, and a catalogue change reaches the goods'
-- kept rows through it (TNOMENKL_KEPT).
CREATE INDEX IDX_TOSTATOK_LAST_TOVAR ON TOSTATOK_LAST (FTOVAR);
-- A warehouse's kept rows in the order of names (the name without the blanks
-- around it, its first 400 characters, then the goods key): the stock
-- balances list reads its first page from the start of the warehouse's range.
CREATE INDEX IDX_TOSTATOK_LAST_NAME ON TOSTATOK_LAST COMPUTED BY
  (lpad(FSCLAD, 10, '0') || cast(substring(trim(coalesce(FDESCR, '')) from 1 for 400) as char(400)) || lpad(FTOVAR, 10, '0'));
-- A warehouse's kept rows by their latest month: stock on an earlier date
-- takes the kept rows of the pairs that have not moved since, a few of them.
CREATE INDEX IDX_TOSTATOK_LAST_SKLAD_MONTH ON TOSTATOK_LAST (FSCLAD, FMONTH);
-- The sale and receipt lines by name: the operations register's "Товар" order.
CREATE INDEX IDX_TDDRASCHOD_DESCR ON TDDRASCHOD (FDESCR);
CREATE INDEX IDX_TDDPRICHOD_DESCR ON TDDPRICHOD (FDESCR);
-- A pair's closings of every year, for the maintenance that works a pair out again.
CREATE INDEX IDX_TOSTATOK_CLOSE_PAIR ON TOSTATOK_CLOSE (FTOVAR, FSCLAD);
-- The goods' totals in the order of their stock, both ways, and those dated ahead.
CREATE INDEX IDX_TOSTATOK_GOODS_SUM ON TOSTATOK_GOODS (STOCK_SUM, STOCK_TOVAR);
CREATE DESCENDING INDEX IDX_TOSTATOK_GOODS_SUM_DESC ON TOSTATOK_GOODS (STOCK_SUM, STOCK_TOVAR);
CREATE INDEX IDX_TOSTATOK_GOODS_AHEAD ON TOSTATOK_GOODS (STOCK_AHEAD);
-- The journals' day totals of a warehouse, and of every warehouse, over a period.
CREATE INDEX IDX_TJOURNAL_DAYS_SKLAD ON TJOURNAL_DAYS (JDAY_SIDE, JDAY_SKLAD, JDAY_DATE);
CREATE INDEX IDX_TJOURNAL_DAYS_DATE ON TJOURNAL_DAYS (JDAY_SIDE, JDAY_DATE);

-- Documents and journals.
CREATE INDEX IDX_TDPRICHOD_NUMDOC ON TDPRICHOD (FNUMDOC);
CREATE INDEX IDX_TDPRICHOD_DATE ON TDPRICHOD (FDATE);
CREATE INDEX IDX_TDRASCHOD_NUMDOC ON TDRASCHOD (FNUMDOC);
CREATE INDEX IDX_TDRASCHOD_DATE ON TDRASCHOD (FDATE);
CREATE INDEX IDX_TDDPRICHOD_NUMDOC ON TDDPRICHOD (FNUMDOC);
CREATE INDEX IDX_TDDPRICHOD_TOVAR ON TDDPRICHOD (FTOVAR);
CREATE INDEX IDX_TDDRASCHOD_NUMDOC ON TDDRASCHOD (FNUMDOC);
CREATE INDEX IDX_TDDRASCHOD_TOVAR ON TDDRASCHOD (FTOVAR);
CREATE INDEX IDX_TJPRICHOD_NUMDOC ON TJPRICHOD (FNUMDOC);
CREATE INDEX IDX_TJPRICHOD_DATE ON TJPRICHOD (FDATE);
CREATE INDEX IDX_TJRASCHOD_NUMDOC ON TJRASCHOD (FNUMDOC);
CREATE INDEX IDX_TJRASCHOD_DATE ON TJRASCHOD (FDATE);
CREATE INDEX IDX_TJRASCHOD_REG3 ON TJRASCHOD (FREG3);   -- print queue poll
-- The sales journal sorted by a column (a title click): a page after or
-- before a row in that order is a walk of its (column, FID) index, both ways.
-- The basis column lies in the document header: its walk is of the header's
-- (FOSN, FID) index, each header's journal rows joined on the way.
CREATE INDEX IDX_TDRASCHOD_OSN_ID ON TDRASCHOD (FOSN, FID);
CREATE DESCENDING INDEX IDX_TDRASCHOD_OSN_ID_DESC ON TDRASCHOD (FOSN, FID);
CREATE INDEX IDX_TJRASCHOD_NUMDOC_ID ON TJRASCHOD (FNUMDOC, FID);
CREATE DESCENDING INDEX IDX_TJRASCHOD_NUMDOC_ID_DESC ON TJRASCHOD (FNUMDOC, FID);
CREATE INDEX IDX_TJRASCHOD_DATE_ID ON TJRASCHOD (FDATE, FID);
CREATE DESCENDING INDEX IDX_TJRASCHOD_DATE_ID_DESC ON TJRASCHOD (FDATE, FID);
CREATE INDEX IDX_TJRASCHOD_TIME_ID ON TJRASCHOD (FTIME, FID);
CREATE DESCENDING INDEX IDX_TJRASCHOD_TIME_ID_DESC ON TJRASCHOD (FTIME, FID);
CREATE INDEX IDX_TJRASCHOD_SUMZ_ID ON TJRASCHOD (FSUMZ, FID);
CREATE DESCENDING INDEX IDX_TJRASCHOD_SUMZ_ID_DESC ON TJRASCHOD (FSUMZ, FID);
CREATE INDEX IDX_TJRASCHOD_SUMR_ID ON TJRASCHOD (FSUMR, FID);
CREATE DESCENDING INDEX IDX_TJRASCHOD_SUMR_ID_DESC ON TJRASCHOD (FSUMR, FID);
CREATE INDEX IDX_TJRASCHOD_DOCKASS_ID ON TJRASCHOD (FDOCKASS, FID);
CREATE DESCENDING INDEX IDX_TJRASCHOD_DOCKASS_ID_DESC ON TJRASCHOD (FDOCKASS, FID);
CREATE INDEX IDX_TJRASCHOD_REG1_ID ON TJRASCHOD (FREG1, FID);
CREATE DESCENDING INDEX IDX_TJRASCHOD_REG1_ID_DESC ON TJRASCHOD (FREG1, FID);
CREATE INDEX IDX_TJRASCHOD_NUMFR_ID ON TJRASCHOD (FNUMFR, FID);
CREATE DESCENDING INDEX IDX_TJRASCHOD_NUMFR_ID_DESC ON TJRASCHOD (FNUMFR, FID);
CREATE INDEX IDX_TJRASCHOD_REG2_ID ON TJRASCHOD (FREG2, FID);
CREATE DESCENDING INDEX IDX_TJRASCHOD_REG2_ID_DESC ON TJRASCHOD (FREG2, FID);
CREATE INDEX IDX_TJRASCHOD_REG3_ID ON TJRASCHOD (FREG3, FID);
CREATE DESCENDING INDEX IDX_TJRASCHOD_REG3_ID_DESC ON TJRASCHOD (FREG3, FID);
CREATE INDEX IDX_TJRASCHOD_BEZNAL_ID ON TJRASCHOD (FBEZNAL, FID);
CREATE DESCENDING INDEX IDX_TJRASCHOD_BEZNAL_ID_DESC ON TJRASCHOD (FBEZNAL, FID);
-- The operations register sorted by a column (a title click): a page of the
-- period's lines is a walk of the column's (column, FID) index, forwards.
-- The name is sorted instead: a UTF8 CHAR(420) with the key exceeds a key.
CREATE INDEX IDX_TDDRASCHOD_KOD_ID ON TDDRASCHOD (FKOD, FID);
CREATE INDEX IDX_TDDRASCHOD_KOL_ID ON TDDRASCHOD (FKOL, FID);
CREATE INDEX IDX_TDDRASCHOD_CENAZ_ID ON TDDRASCHOD (FCENAZ, FID);
CREATE INDEX IDX_TDDRASCHOD_SUMZS_ID ON TDDRASCHOD (FSUMZS, FID);
CREATE INDEX IDX_TDDRASCHOD_CENAR_ID ON TDDRASCHOD (FCENAR, FID);
CREATE INDEX IDX_TDDRASCHOD_SUMRS_ID ON TDDRASCHOD (FSUMRS, FID);
CREATE INDEX IDX_TDDPRICHOD_KOD_ID ON TDDPRICHOD (FKOD, FID);
CREATE INDEX IDX_TDDPRICHOD_KOL_ID ON TDDPRICHOD (FKOL, FID);
CREATE INDEX IDX_TDDPRICHOD_CENAZ_ID ON TDDPRICHOD (FCENAZ, FID);
CREATE INDEX IDX_TDDPRICHOD_SUMZS_ID ON TDDPRICHOD (FSUMZS, FID);
CREATE INDEX IDX_TDDPRICHOD_CENAR_ID ON TDDPRICHOD (FCENAR, FID);
CREATE INDEX IDX_TDDPRICHOD_SUMRS_ID ON TDDPRICHOD (FSUMRS, FID);
CREATE INDEX IDX_TJPRICHOD_NUMDOC_ID ON TJPRICHOD (FNUMDOC, FID);
CREATE INDEX IDX_TJPRICHOD_DATE_ID ON TJPRICHOD (FDATE, FID);
CREATE INDEX IDX_TJPRICHOD_TIME_ID ON TJPRICHOD (FTIME, FID);

-- Cash: previous balance is the newest row by FID.
CREATE DESCENDING INDEX IDX_TKASSA_ID_DESC ON TKASSA (FID);
CREATE INDEX IDX_TKASSA_DATE ON TKASSA (FDATE);
-- The cash book sorted by a column (a title click), likewise.
CREATE INDEX IDX_TKASSA_ITOGO_ID ON TKASSA (FITOGO, FID);
CREATE DESCENDING INDEX IDX_TKASSA_ITOGO_ID_DESC ON TKASSA (FITOGO, FID);
CREATE INDEX IDX_TKASSA_NUMDOC_ID ON TKASSA (FNUMDOC, FID);
CREATE DESCENDING INDEX IDX_TKASSA_NUMDOC_ID_DESC ON TKASSA (FNUMDOC, FID);
CREATE INDEX IDX_TKASSA_SUMDOC_ID ON TKASSA (FSUMDOC, FID);
CREATE DESCENDING INDEX IDX_TKASSA_SUMDOC_ID_DESC ON TKASSA (FSUMDOC, FID);
CREATE INDEX IDX_TKASSA_TIME_ID ON TKASSA (FTIME, FID);
CREATE DESCENDING INDEX IDX_TKASSA_TIME_ID_DESC ON TKASSA (FTIME, FID);
CREATE INDEX IDX_TKASSA_DATE_ID ON TKASSA (FDATE, FID);
CREATE DESCENDING INDEX IDX_TKASSA_DATE_ID_DESC ON TKASSA (FDATE, FID);
CREATE INDEX IDX_TKASSA_DOCSCLAD_ID ON TKASSA (FDOCSCLAD, FID);
CREATE DESCENDING INDEX IDX_TKASSA_DOCSCLAD_ID_DESC ON TKASSA (FDOCSCLAD, FID);
CREATE INDEX IDX_TKASSA_OBOROT_ID ON TKASSA (FOBOROT, FID);
CREATE DESCENDING INDEX IDX_TKASSA_OBOROT_ID_DESC ON TKASSA (FOBOROT, FID);
CREATE INDEX IDX_TKASSA_AVTOR_ID ON TKASSA (FAVTOR, FID);
CREATE DESCENDING INDEX IDX_TKASSA_AVTOR_ID_DESC ON TKASSA (FAVTOR, FID);
CREATE DESCENDING INDEX IDX_TKASSAP_ID_DESC ON TKASSAP (FID);
CREATE INDEX IDX_TKASSAP_DATE ON TKASSAP (FDATE);
CREATE INDEX IDX_TKASSAP_DOCSCLAD ON TKASSAP (FDOCSCLAD);
CREATE INDEX IDX_TKASSAR_DATE ON TKASSAR (FDATE);
CREATE INDEX IDX_TKASSAR_DOCSCLAD ON TKASSAR (FDOCSCLAD);

-- Stocktaking, packages, wholesale, repricing, requests, assembly, services.
CREATE INDEX IDX_TINVS_NUMDOC ON TINVS (FNUMDOC);
CREATE INDEX IDX_TUPAK_SKLAD_TOVAR_DATE ON TUPAK (FSKLAD, FTOVAR, FDATE);
CREATE INDEX IDX_TJOPT_DATE ON TJOPT (FDATE);
CREATE INDEX IDX_TJOPT_NUMDOC ON TJOPT (FNUMDOC);
CREATE INDEX IDX_TPCN_DATE ON TPCN (FDATE);
CREATE INDEX IDX_TZP_NUMDOC ON TZP (FNUMDOC);
CREATE INDEX IDX_TCALC_TOVAR ON TCALC (FTOVAR);
CREATE INDEX IDX_TDDUSLUGA_NUMDOC ON TDDUSLUGA (FNUMDOC);
CREATE INDEX IDX_TJUSLUGA_DATE ON TJUSLUGA (FDATE);
-- The services of a period and a service's clients read by the line's date.
CREATE INDEX IDX_TDDUSLUGA_DATE ON TDDUSLUGA (FDATE);

/* ===================================================================
 * Ledger running balance and stock procedures
 * =================================================================== */

SET TERM ^ ;

/*
 * Kept balances: the goods item's row of TOSTATOK_GOODS as its kept rows
 * give it now: their balances summed (over the goods' kept rows as they
 * are read by IDX_TOSTATOK_LAST_TOVAR, the order the lists sum them in) and
 * their latest date, an undated row counting as the farthest; none without
 * kept rows. Two desks may bring a goods item's first kept rows in two
 * warehouses at once: the one whose insert waited for the other's reads the
 * kept rows again once the other has committed, and writes the row over.
 */
CREATE PROCEDURE SP_KEPT_GOODS (
  TOVAR  INTEGER
)
AS
  DECLARE VARIABLE N INTEGER;
  DECLARE VARIABLE S DOUBLE PRECISION;
  DECLARE VARIABLE A DATE;
  DECLARE VARIABLE TRIES SMALLINT = 0;
BEGIN
  WHILE (TRIES < 2) DO
  BEGIN
    TRIES = TRIES + 1;
    SELECT COUNT(*), SUM(K.FITOGO), MAX(COALESCE(K.FDATE, DATE '9999-12-31'))
      FROM TOSTATOK_LAST K
     WHERE K.FTOVAR = :TOVAR
      INTO :N, :S, :A;
    IF (N = 0) THEN
    BEGIN
      DELETE FROM TOSTATOK_GOODS WHERE STOCK_TOVAR = :TOVAR;
      LEAVE;
    END
    BEGIN
      UPDATE OR INSERT INTO TOSTATOK_GOODS (STOCK_TOVAR, STOCK_SUM, STOCK_AHEAD)
      VALUES (:TOVAR, :S, :A) MATCHING (STOCK_TOVAR);
      LEAVE;
      WHEN GDSCODE unique_key_violation DO
      BEGIN
        IF (TRIES >= 2) THEN
          EXCEPTION;
      END
    END
  END
END^

/*
 * Kept balances: the pair's row TOSTATOK_LAST as the ledger shows it now:
 * its newest row, or none. Its FMONTH is left as it is: the callers keep it.
 */
CREATE PROCEDURE SP_KEPT_LAST (
  SKLAD    INTEGER,
  TOVAR  INTEGER
)
AS
  DECLARE VARIABLE ID INTEGER;
  DECLARE VARIABLE FNUMDOC CHAR(9);
  DECLARE VARIABLE FDATE DATE;
  DECLARE VARIABLE FTIME TIME;
  DECLARE VARIABLE FKOL DOUBLE PRECISION;
  DECLARE VARIABLE FUP INTEGER;
  DECLARE VARIABLE FCENAZ DOUBLE PRECISION;
  DECLARE VARIABLE FCENAR DOUBLE PRECISION;
  DECLARE VARIABLE FSUMZS DOUBLE PRECISION;
  DECLARE VARIABLE FSUMRS DOUBLE PRECISION;
  DECLARE VARIABLE FNS INTEGER;
  DECLARE VARIABLE FPFIRM CHAR(12);
  DECLARE VARIABLE FKODOB INTEGER;
  DECLARE VARIABLE FITOGO DOUBLE PRECISION;
  DECLARE VARIABLE FCODEDOC SMALLINT;
BEGIN
  ID = NULL;
  SELECT FIRST 1 O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FKOL, O.FUP, O.FCENAZ, O.FCENAR,
         O.FSUMZS, O.FSUMRS, O.FNS, O.FPFIRM, O.FKODOB, O.FITOGO, O.FCODEDOC
    FROM TOSTATOK O
   WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD
   ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
    INTO :ID, :FNUMDOC, :FDATE, :FTIME, :FKOL, :FUP, :FCENAZ, :FCENAR,
         :FSUMZS, :FSUMRS, :FNS, :FPFIRM, :FKODOB, :FITOGO, :FCODEDOC;
  IF (ID IS NULL) THEN
    DELETE FROM TOSTATOK_LAST WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR;
  ELSE
  BEGIN
    UPDATE TOSTATOK_LAST
       SET FID = :ID, FNUMDOC = :FNUMDOC, FDATE = :FDATE, FTIME = :FTIME, FKOL = :FKOL, FUP = :FUP,
           FCENAZ = :FCENAZ, FCENAR = :FCENAR, FSUMZS = :FSUMZS, FSUMRS = :FSUMRS, FNS = :FNS,
           FPFIRM = :FPFIRM, FKODOB = :FKODOB, FITOGO = :FITOGO, FCODEDOC = :FCODEDOC
     WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR;
    -- A pair new to the kept rows takes the goods' catalogue columns.
    IF (ROW_COUNT = 0) THEN
      INSERT INTO TOSTATOK_LAST (FSCLAD, FTOVAR, FID, FNUMDOC, FDATE, FTIME, FKOL, FUP,
             FCENAZ, FCENAR, FSUMZS, FSUMRS, FNS, FPFIRM, FKODOB, FITOGO, FCODEDOC,
             FDESCR, FGROUP, FSHKOD2, FKOD)
      SELECT :SKLAD, :TOVAR, :ID, :FNUMDOC, :FDATE, :FTIME, :FKOL, :FUP,
             :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS, :FNS, :FPFIRM, :FKODOB, :FITOGO, :FCODEDOC,
             N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD
        FROM RDB$DATABASE
        LEFT JOIN TNOMENKL N ON N.FID = :TOVAR;
  END
END^

/*
 * Kept balances: the closings of the pair's months FROMM to TOM (first days)
 * set to ID, or with RAISE = 1 raised to ID where lower or missing, each with
 * the row's date, balance and prices (DT, QTY, COST, PRICE; looked up by ID
 * when DT is not given: a row being inserted is not there to look up). A
 * year's row is added when a closing comes to it and goes when its last one
 * is cleared (ID NULL), so that the rows are those a rebuild writes.
 */
CREATE PROCEDURE SP_KEPT_SET (
  SKLAD    INTEGER,
  TOVAR  INTEGER,
  FROMM  DATE,
  TOM    DATE,
  ID     INTEGER,
  RAISE  SMALLINT,
  DT     DATE = NULL,
  QTY    DOUBLE PRECISION = NULL,
  COST   DOUBLE PRECISION = NULL,
  PRICE  DOUBLE PRECISION = NULL
)
AS
  DECLARE VARIABLE Y INTEGER;
  DECLARE VARIABLE A INTEGER;
  DECLARE VARIABLE B INTEGER;
BEGIN
  IF (FROMM IS NULL OR TOM IS NULL OR FROMM > TOM OR (RAISE = 1 AND ID IS NULL)) THEN
    EXIT;
  IF (ID IS NOT NULL AND DT IS NULL) THEN
    SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR
      FROM TOSTATOK O
     WHERE O.FID = :ID
      INTO :DT, :QTY, :COST, :PRICE;
  Y = EXTRACT(YEAR FROM FROMM);
  WHILE (Y <= EXTRACT(YEAR FROM TOM)) DO
  BEGIN
    A = IIF(Y = EXTRACT(YEAR FROM FROMM), EXTRACT(MONTH FROM FROMM), 1);
    B = IIF(Y = EXTRACT(YEAR FROM TOM), EXTRACT(MONTH FROM TOM), 12);
    -- The keys go last: the values' conditions read the keys as they were.
    UPDATE TOSTATOK_CLOSE
       SET D1 = IIF(1 BETWEEN :A AND :B AND (:RAISE = 0 OR F1 IS NULL OR F1 < :ID), :DT, D1),
           D2 = IIF(2 BETWEEN :A AND :B AND (:RAISE = 0 OR F2 IS NULL OR F2 < :ID), :DT, D2),
           D3 = IIF(3 BETWEEN :A AND :B AND (:RAISE = 0 OR F3 IS NULL OR F3 < :ID), :DT, D3),
           D4 = IIF(4 BETWEEN :A AND :B AND (:RAISE = 0 OR F4 IS NULL OR F4 < :ID), :DT, D4),
           D5 = IIF(5 BETWEEN :A AND :B AND (:RAISE = 0 OR F5 IS NULL OR F5 < :ID), :DT, D5),
           D6 = IIF(6 BETWEEN :A AND :B AND (:RAISE = 0 OR F6 IS NULL OR F6 < :ID), :DT, D6),
           D7 = IIF(7 BETWEEN :A AND :B AND (:RAISE = 0 OR F7 IS NULL OR F7 < :ID), :DT, D7),
           D8 = IIF(8 BETWEEN :A AND :B AND (:RAISE = 0 OR F8 IS NULL OR F8 < :ID), :DT, D8),
           D9 = IIF(9 BETWEEN :A AND :B AND (:RAISE = 0 OR F9 IS NULL OR F9 < :ID), :DT, D9),
           D10 = IIF(10 BETWEEN :A AND :B AND (:RAISE = 0 OR F10 IS NULL OR F10 < :ID), :DT, D10),
           D11 = IIF(11 BETWEEN :A AND :B AND (:RAISE = 0 OR F11 IS NULL OR F11 < :ID), :DT, D11),
           D12 = IIF(12 BETWEEN :A AND :B AND (:RAISE = 0 OR F12 IS NULL OR F12 < :ID), :DT, D12),
           Q1 = IIF(1 BETWEEN :A AND :B AND (:RAISE = 0 OR F1 IS NULL OR F1 < :ID), :QTY, Q1),
           Q2 = IIF(2 BETWEEN :A AND :B AND (:RAISE = 0 OR F2 IS NULL OR F2 < :ID), :QTY, Q2),
           Q3 = IIF(3 BETWEEN :A AND :B AND (:RAISE = 0 OR F3 IS NULL OR F3 < :ID), :QTY, Q3),
           Q4 = IIF(4 BETWEEN :A AND :B AND (:RAISE = 0 OR F4 IS NULL OR F4 < :ID), :QTY, Q4),
           Q5 = IIF(5 BETWEEN :A AND :B AND (:RAISE = 0 OR F5 IS NULL OR F5 < :ID), :QTY, Q5),
           Q6 = IIF(6 BETWEEN :A AND :B AND (:RAISE = 0 OR F6 IS NULL OR F6 < :ID), :QTY, Q6),
           Q7 = IIF(7 BETWEEN :A AND :B AND (:RAISE = 0 OR F7 IS NULL OR F7 < :ID), :QTY, Q7),
           Q8 = IIF(8 BETWEEN :A AND :B AND (:RAISE = 0 OR F8 IS NULL OR F8 < :ID), :QTY, Q8),
           Q9 = IIF(9 BETWEEN :A AND :B AND (:RAISE = 0 OR F9 IS NULL OR F9 < :ID), :QTY, Q9),
           Q10 = IIF(10 BETWEEN :A AND :B AND (:RAISE = 0 OR F10 IS NULL OR F10 < :ID), :QTY, Q10),
           Q11 = IIF(11 BETWEEN :A AND :B AND (:RAISE = 0 OR F11 IS NULL OR F11 < :ID), :QTY, Q11),
           Q12 = IIF(12 BETWEEN :A AND :B AND (:RAISE = 0 OR F12 IS NULL OR F12 < :ID), :QTY, Q12),
           Z1 = IIF(1 BETWEEN :A AND :B AND (:RAISE = 0 OR F1 IS NULL OR F1 < :ID), :COST, Z1),
           Z2 = IIF(2 BETWEEN :A AND :B AND (:RAISE = 0 OR F2 IS NULL OR F2 < :ID), :COST, Z2),
           Z3 = IIF(3 BETWEEN :A AND :B AND (:RAISE = 0 OR F3 IS NULL OR F3 < :ID), :COST, Z3),
           Z4 = IIF(4 BETWEEN :A AND :B AND (:RAISE = 0 OR F4 IS NULL OR F4 < :ID), :COST, Z4),
           Z5 = IIF(5 BETWEEN :A AND :B AND (:RAISE = 0 OR F5 IS NULL OR F5 < :ID), :COST, Z5),
           Z6 = IIF(6 BETWEEN :A AND :B AND (:RAISE = 0 OR F6 IS NULL OR F6 < :ID), :COST, Z6),
           Z7 = IIF(7 BETWEEN :A AND :B AND (:RAISE = 0 OR F7 IS NULL OR F7 < :ID), :COST, Z7),
           Z8 = IIF(8 BETWEEN :A AND :B AND (:RAISE = 0 OR F8 IS NULL OR F8 < :ID), :COST, Z8),
           Z9 = IIF(9 BETWEEN :A AND :B AND (:RAISE = 0 OR F9 IS NULL OR F9 < :ID), :COST, Z9),
           Z10 = IIF(10 BETWEEN :A AND :B AND (:RAISE = 0 OR F10 IS NULL OR F10 < :ID), :COST, Z10),
           Z11 = IIF(11 BETWEEN :A AND :B AND (:RAISE = 0 OR F11 IS NULL OR F11 < :ID), :COST, Z11),
           Z12 = IIF(12 BETWEEN :A AND :B AND (:RAISE = 0 OR F12 IS NULL OR F12 < :ID), :COST, Z12),
           R1 = IIF(1 BETWEEN :A AND :B AND (:RAISE = 0 OR F1 IS NULL OR F1 < :ID), :PRICE, R1),
           R2 = IIF(2 BETWEEN :A AND :B AND (:RAISE = 0 OR F2 IS NULL OR F2 < :ID), :PRICE, R2),
           R3 = IIF(3 BETWEEN :A AND :B AND (:RAISE = 0 OR F3 IS NULL OR F3 < :ID), :PRICE, R3),
           R4 = IIF(4 BETWEEN :A AND :B AND (:RAISE = 0 OR F4 IS NULL OR F4 < :ID), :PRICE, R4),
           R5 = IIF(5 BETWEEN :A AND :B AND (:RAISE = 0 OR F5 IS NULL OR F5 < :ID), :PRICE, R5),
           R6 = IIF(6 BETWEEN :A AND :B AND (:RAISE = 0 OR F6 IS NULL OR F6 < :ID), :PRICE, R6),
           R7 = IIF(7 BETWEEN :A AND :B AND (:RAISE = 0 OR F7 IS NULL OR F7 < :ID), :PRICE, R7),
           R8 = IIF(8 BETWEEN :A AND :B AND (:RAISE = 0 OR F8 IS NULL OR F8 < :ID), :PRICE, R8),
           R9 = IIF(9 BETWEEN :A AND :B AND (:RAISE = 0 OR F9 IS NULL OR F9 < :ID), :PRICE, R9),
           R10 = IIF(10 BETWEEN :A AND :B AND (:RAISE = 0 OR F10 IS NULL OR F10 < :ID), :PRICE, R10),
           R11 = IIF(11 BETWEEN :A AND :B AND (:RAISE = 0 OR F11 IS NULL OR F11 < :ID), :PRICE, R11),
           R12 = IIF(12 BETWEEN :A AND :B AND (:RAISE = 0 OR F12 IS NULL OR F12 < :ID), :PRICE, R12),
           F1 = IIF(1 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F1, :ID), :ID), :ID), F1),
           F2 = IIF(2 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F2, :ID), :ID), :ID), F2),
           F3 = IIF(3 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F3, :ID), :ID), :ID), F3),
           F4 = IIF(4 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F4, :ID), :ID), :ID), F4),
           F5 = IIF(5 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F5, :ID), :ID), :ID), F5),
           F6 = IIF(6 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F6, :ID), :ID), :ID), F6),
           F7 = IIF(7 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F7, :ID), :ID), :ID), F7),
           F8 = IIF(8 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F8, :ID), :ID), :ID), F8),
           F9 = IIF(9 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F9, :ID), :ID), :ID), F9),
           F10 = IIF(10 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F10, :ID), :ID), :ID), F10),
           F11 = IIF(11 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F11, :ID), :ID), :ID), F11),
           F12 = IIF(12 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F12, :ID), :ID), :ID), F12)
     WHERE FSCLAD = :SKLAD AND FYEAR = :Y AND FTOVAR = :TOVAR;
    IF (ROW_COUNT = 0) THEN
    BEGIN
      IF (ID IS NOT NULL) THEN
        INSERT INTO TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, D1, D2, D3, D4, D5, D6, D7, D8, D9, D10, D11, D12, Q1, Q2, Q3, Q4, Q5, Q6, Q7, Q8, Q9, Q10, Q11, Q12, Z1, Z2, Z3, Z4, Z5, Z6, Z7, Z8, Z9, Z10, Z11, Z12, R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11, R12)
        VALUES (:SKLAD, :Y, :TOVAR,
            IIF(1 BETWEEN :A AND :B, :ID, NULL), IIF(2 BETWEEN :A AND :B, :ID, NULL), IIF(3 BETWEEN :A AND :B, :ID, NULL),
            IIF(4 BETWEEN :A AND :B, :ID, NULL), IIF(5 BETWEEN :A AND :B, :ID, NULL), IIF(6 BETWEEN :A AND :B, :ID, NULL),
            IIF(7 BETWEEN :A AND :B, :ID, NULL), IIF(8 BETWEEN :A AND :B, :ID, NULL), IIF(9 BETWEEN :A AND :B, :ID, NULL),
            IIF(10 BETWEEN :A AND :B, :ID, NULL), IIF(11 BETWEEN :A AND :B, :ID, NULL), IIF(12 BETWEEN :A AND :B, :ID, NULL),
            IIF(1 BETWEEN :A AND :B, :DT, NULL), IIF(2 BETWEEN :A AND :B, :DT, NULL), IIF(3 BETWEEN :A AND :B, :DT, NULL),
            IIF(4 BETWEEN :A AND :B, :DT, NULL), IIF(5 BETWEEN :A AND :B, :DT, NULL), IIF(6 BETWEEN :A AND :B, :DT, NULL),
            IIF(7 BETWEEN :A AND :B, :DT, NULL), IIF(8 BETWEEN :A AND :B, :DT, NULL), IIF(9 BETWEEN :A AND :B, :DT, NULL),
            IIF(10 BETWEEN :A AND :B, :DT, NULL), IIF(11 BETWEEN :A AND :B, :DT, NULL), IIF(12 BETWEEN :A AND :B, :DT, NULL),
            IIF(1 BETWEEN :A AND :B, :QTY, NULL), IIF(2 BETWEEN :A AND :B, :QTY, NULL), IIF(3 BETWEEN :A AND :B, :QTY, NULL),
            IIF(4 BETWEEN :A AND :B, :QTY, NULL), IIF(5 BETWEEN :A AND :B, :QTY, NULL), IIF(6 BETWEEN :A AND :B, :QTY, NULL),
            IIF(7 BETWEEN :A AND :B, :QTY, NULL), IIF(8 BETWEEN :A AND :B, :QTY, NULL), IIF(9 BETWEEN :A AND :B, :QTY, NULL),
            IIF(10 BETWEEN :A AND :B, :QTY, NULL), IIF(11 BETWEEN :A AND :B, :QTY, NULL), IIF(12 BETWEEN :A AND :B, :QTY, NULL),
            IIF(1 BETWEEN :A AND :B, :COST, NULL), IIF(2 BETWEEN :A AND :B, :COST, NULL), IIF(3 BETWEEN :A AND :B, :COST, NULL),
            IIF(4 BETWEEN :A AND :B, :COST, NULL), IIF(5 BETWEEN :A AND :B, :COST, NULL), IIF(6 BETWEEN :A AND :B, :COST, NULL),
            IIF(7 BETWEEN :A AND :B, :COST, NULL), IIF(8 BETWEEN :A AND :B, :COST, NULL), IIF(9 BETWEEN :A AND :B, :COST, NULL),
            IIF(10 BETWEEN :A AND :B, :COST, NULL), IIF(11 BETWEEN :A AND :B, :COST, NULL), IIF(12 BETWEEN :A AND :B, :COST, NULL),
            IIF(1 BETWEEN :A AND :B, :PRICE, NULL), IIF(2 BETWEEN :A AND :B, :PRICE, NULL), IIF(3 BETWEEN :A AND :B, :PRICE, NULL),
            IIF(4 BETWEEN :A AND :B, :PRICE, NULL), IIF(5 BETWEEN :A AND :B, :PRICE, NULL), IIF(6 BETWEEN :A AND :B, :PRICE, NULL),
            IIF(7 BETWEEN :A AND :B, :PRICE, NULL), IIF(8 BETWEEN :A AND :B, :PRICE, NULL), IIF(9 BETWEEN :A AND :B, :PRICE, NULL),
            IIF(10 BETWEEN :A AND :B, :PRICE, NULL), IIF(11 BETWEEN :A AND :B, :PRICE, NULL), IIF(12 BETWEEN :A AND :B, :PRICE, NULL));
    END
    ELSE IF (ID IS NULL) THEN
      DELETE FROM TOSTATOK_CLOSE
       WHERE FSCLAD = :SKLAD AND FYEAR = :Y AND FTOVAR = :TOVAR
         AND F1 IS NULL AND F2 IS NULL AND F3 IS NULL AND F4 IS NULL AND F5 IS NULL AND F6 IS NULL
         AND F7 IS NULL AND F8 IS NULL AND F9 IS NULL AND F10 IS NULL AND F11 IS NULL AND F12 IS NULL;
    Y = Y + 1;
  END
END^

/*
 * Kept balances: the ledger row ID of the pair, dated DT, now holds balance
 * QTY and prices COST and PRICE (the balance repair, a price rewritten):
 * every closing that is that row takes them. Its closings lie in its own
 * month and after it, in the pair's rows of those years.
 */
CREATE PROCEDURE SP_KEPT_CLOSE_ROW (
  SKLAD  INTEGER,
  TOVAR  INTEGER,
  ID     INTEGER,
  DT     DATE,
  QTY    DOUBLE PRECISION,
  COST   DOUBLE PRECISION,
  PRICE  DOUBLE PRECISION
)
AS
BEGIN
  UPDATE TOSTATOK_CLOSE
     SET Q1 = IIF(F1 = :ID, :QTY, Q1),
         Q2 = IIF(F2 = :ID, :QTY, Q2),
         Q3 = IIF(F3 = :ID, :QTY, Q3),
         Q4 = IIF(F4 = :ID, :QTY, Q4),
         Q5 = IIF(F5 = :ID, :QTY, Q5),
         Q6 = IIF(F6 = :ID, :QTY, Q6),
         Q7 = IIF(F7 = :ID, :QTY, Q7),
         Q8 = IIF(F8 = :ID, :QTY, Q8),
         Q9 = IIF(F9 = :ID, :QTY, Q9),
         Q10 = IIF(F10 = :ID, :QTY, Q10),
         Q11 = IIF(F11 = :ID, :QTY, Q11),
         Q12 = IIF(F12 = :ID, :QTY, Q12),
         Z1 = IIF(F1 = :ID, :COST, Z1),
         Z2 = IIF(F2 = :ID, :COST, Z2),
         Z3 = IIF(F3 = :ID, :COST, Z3),
         Z4 = IIF(F4 = :ID, :COST, Z4),
         Z5 = IIF(F5 = :ID, :COST, Z5),
         Z6 = IIF(F6 = :ID, :COST, Z6),
         Z7 = IIF(F7 = :ID, :COST, Z7),
         Z8 = IIF(F8 = :ID, :COST, Z8),
         Z9 = IIF(F9 = :ID, :COST, Z9),
         Z10 = IIF(F10 = :ID, :COST, Z10),
         Z11 = IIF(F11 = :ID, :COST, Z11),
         Z12 = IIF(F12 = :ID, :COST, Z12),
         R1 = IIF(F1 = :ID, :PRICE, R1),
         R2 = IIF(F2 = :ID, :PRICE, R2),
         R3 = IIF(F3 = :ID, :PRICE, R3),
         R4 = IIF(F4 = :ID, :PRICE, R4),
         R5 = IIF(F5 = :ID, :PRICE, R5),
         R6 = IIF(F6 = :ID, :PRICE, R6),
         R7 = IIF(F7 = :ID, :PRICE, R7),
         R8 = IIF(F8 = :ID, :PRICE, R8),
         R9 = IIF(F9 = :ID, :PRICE, R9),
         R10 = IIF(F10 = :ID, :PRICE, R10),
         R11 = IIF(F11 = :ID, :PRICE, R11),
         R12 = IIF(F12 = :ID, :PRICE, R12)
   WHERE FTOVAR = :TOVAR AND FSCLAD = :SKLAD AND FYEAR >= EXTRACT(YEAR FROM :DT)
     AND (F1 = :ID OR F2 = :ID OR F3 = :ID OR F4 = :ID OR F5 = :ID OR F6 = :ID OR F7 = :ID OR F8 = :ID OR F9 = :ID OR F10 = :ID OR F11 = :ID OR F12 = :ID)
   PLAN (TOSTATOK_CLOSE INDEX (IDX_TOSTATOK_CLOSE_PAIR));
END^

/*
 * Kept balances: the pair's kept rows worked out again from all its ledger
 * rows (as stock::rebuildKeptBalances does for every pair). For maintenance
 * that moves rows between pairs, dates or keys.
 */
CREATE PROCEDURE SP_KEPT_PAIR (
  SKLAD    INTEGER,
  TOVAR  INTEGER
)
AS
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE ID INTEGER;
  DECLARE VARIABLE PM DATE;
  DECLARE VARIABLE RUNMAX INTEGER;
BEGIN
  DELETE FROM TOSTATOK_CLOSE WHERE FTOVAR = :TOVAR AND FSCLAD = :SKLAD;
  EXECUTE PROCEDURE SP_KEPT_LAST(:SKLAD, :TOVAR);
  PM = NULL;
  FOR SELECT DATEADD(1 - EXTRACT(DAY FROM O.FDATE) DAY TO O.FDATE), MAX(O.FID)
        FROM TOSTATOK O
       WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD AND O.FDATE IS NOT NULL
       GROUP BY 1
       ORDER BY 1
        INTO :M, :ID
  DO
  BEGIN
    -- The months from one with rows up to the next one's eve close on the
    -- highest key dated so far.
    IF (PM IS NULL) THEN
      RUNMAX = ID;
    ELSE
    BEGIN
      EXECUTE PROCEDURE SP_KEPT_SET(:SKLAD, :TOVAR, :PM, DATEADD(-1 MONTH TO :M), :RUNMAX, 0);
      RUNMAX = MAXVALUE(RUNMAX, ID);
    END
    PM = M;
  END
  UPDATE TOSTATOK_LAST SET FMONTH = :PM WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR;
END^

/*
 * Kept balances: a ledger row of the pair with key ID dated DT is being
 * inserted (not yet visible) into a pair whose latest month was OLDMONTH, and
 * DT lies in another month, with balance QTY and prices COST and PRICE (the
 * closings it becomes keep them). CLOSING is the pair's newest dated row so far
 * when the caller knows it. The caller keeps TOSTATOK_LAST (and has written
 * it: that is the pair's lock, see TOSTATOK_BI).
 */
CREATE PROCEDURE SP_KEPT_ADD (
  SKLAD     INTEGER,
  TOVAR     INTEGER,
  ID        INTEGER,
  DT        DATE,
  OLDMONTH  DATE,
  CLOSING   INTEGER,
  QTY       DOUBLE PRECISION = NULL,
  COST      DOUBLE PRECISION = NULL,
  PRICE     DOUBLE PRECISION = NULL
)
AS
  DECLARE VARIABLE M DATE;
BEGIN
  IF (DT IS NULL OR OLDMONTH IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
  IF (M = OLDMONTH) THEN
    EXIT;
  IF (M > OLDMONTH) THEN
  BEGIN
    -- A new month: the month left and any without rows after it close on the
    -- newest dated row so far (every dated row lies in them or before them).
    IF (CLOSING IS NULL) THEN
      SELECT FIRST 1 O.FID
        FROM TOSTATOK O
       WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD AND O.FDATE + 0 IS NOT NULL
       ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
        INTO :CLOSING;
    EXECUTE PROCEDURE SP_KEPT_SET(:SKLAD, :TOVAR, :OLDMONTH, DATEADD(-1 MONTH TO :M), :CLOSING, 0);
    EXIT;
  END
  -- Dated back into an earlier month: it closes every month from its own up
  -- to the latest one where its key is higher, or that had no closing yet.
  EXECUTE PROCEDURE SP_KEPT_SET(:SKLAD, :TOVAR, :M, DATEADD(-1 MONTH TO :OLDMONTH), :ID, 1, :DT, :QTY, :COST, :PRICE);
END^

/*
 * Kept balances: the ledger row ID of the pair, dated DT, has been deleted.
 * Every closing that was that row is worked out again from the pair's ledger
 * rows below it, through IDX_TOSTATOK_TOVAR_SKLAD_ID; when the latest month
 * is left without a row of the pair, the latest month before it with rows
 * becomes the latest and loses its closings; a pair left without rows loses
 * its kept rows. Takes the pair's lock first (see TOSTATOK_BI).
 */
CREATE PROCEDURE SP_KEPT_REMOVE (
  SKLAD    INTEGER,
  TOVAR  INTEGER,
  ID     INTEGER,
  DT     DATE
)
AS
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE X DATE;
  DECLARE VARIABLE CURID INTEGER;
  DECLARE VARIABLE LASTMONTH DATE;
  DECLARE VARIABLE CLOSING INTEGER;
  DECLARE VARIABLE NEWID INTEGER;
  DECLARE VARIABLE LASTDATE DATE;
BEGIN
  CURID = NULL;
  UPDATE TOSTATOK_LAST SET FID = FID
   WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR
  RETURNING FID, FMONTH INTO :CURID, :LASTMONTH;
  IF (CURID = ID) THEN
    EXECUTE PROCEDURE SP_KEPT_LAST(:SKLAD, :TOVAR);

  IF (DT IS NULL OR CURID IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
  -- ID was the highest key dated up to the end of its month and of each month
  -- after it whose closing it is; closings only rise from month to month, so
  -- those months come first, and the first other closing ends them.
  X = M;
  WHILE (X < LASTMONTH) DO
  BEGIN
    CLOSING = NULL;
    SELECT DECODE(EXTRACT(MONTH FROM :X),
                1, E.F1, 2, E.F2, 3, E.F3, 4, E.F4, 5, E.F5, 6, E.F6,
                7, E.F7, 8, E.F8, 9, E.F9, 10, E.F10, 11, E.F11, 12, E.F12)
      FROM TOSTATOK_CLOSE E
     WHERE E.FSCLAD = :SKLAD AND E.FYEAR = EXTRACT(YEAR FROM :X) AND E.FTOVAR = :TOVAR
      INTO :CLOSING;
    IF (CLOSING IS DISTINCT FROM ID) THEN
      LEAVE;
    NEWID = NULL;
    SELECT FIRST 1 O.FID
      FROM TOSTATOK O
     WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD AND O.FID < :ID
       AND O.FDATE + 0 < DATEADD(1 MONTH TO :X)
     ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
      INTO :NEWID;
    EXECUTE PROCEDURE SP_KEPT_SET(:SKLAD, :TOVAR, :X, :X, :NEWID, 0);
    X = DATEADD(1 MONTH TO X);
  END
  -- "+ 0": the pair's rows through its index, not a warehouse's month by date.
  IF (M < LASTMONTH OR EXISTS (SELECT 1
                                 FROM TOSTATOK O
                                WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD
                                  AND O.FDATE + 0 >= :M AND O.FDATE + 0 < DATEADD(1 MONTH TO :M))) THEN
    EXIT;
  -- The latest month is empty: the latest month before it with rows is the
  -- latest now, and the newest row closes it and the months after it.
  LASTDATE = NULL;
  SELECT MAX(O.FDATE)
    FROM TOSTATOK O
   WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD AND O.FDATE + 0 < :M
    INTO :LASTDATE;
  X = DATEADD(1 - EXTRACT(DAY FROM LASTDATE) DAY TO LASTDATE);
  IF (X IS NOT NULL) THEN
    EXECUTE PROCEDURE SP_KEPT_SET(:SKLAD, :TOVAR, :X, DATEADD(-1 MONTH TO :M), NULL, 0);
  UPDATE TOSTATOK_LAST SET FMONTH = :X WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR;
END^

/*
 * The key of the pair's row with the highest FID among its rows dated on or
 * before DT; NULL when it has none. The kept newest row when that is dated
 * up to DT; otherwise a walk down the pair's rows to the first one dated up
 * to DT, from the closing of DT's month (from the newest row itself when
 * that month is the pair's latest or after it). SP_GETOSTATOK_A and _O hold
 * the same steps inline.
 */
CREATE PROCEDURE SP_OSTATOK_ID (
  SKLAD    INTEGER,
  TOVAR  INTEGER,
  DT     DATE
)
RETURNS (
  FID  INTEGER
)
AS
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE FROMID INTEGER;
  DECLARE VARIABLE LASTDATE DATE;
  DECLARE VARIABLE LASTMONTH DATE;
BEGIN
  FID = NULL;
  IF (DT IS NULL) THEN
    EXIT;
  FROMID = NULL;
  SELECT K.FID, K.FDATE, K.FMONTH
    FROM TOSTATOK_LAST K
   WHERE K.FSCLAD = :SKLAD AND K.FTOVAR = :TOVAR
    INTO :FROMID, :LASTDATE, :LASTMONTH;
  IF (LASTDATE <= DT) THEN
  BEGIN
    FID = FROMID;
    EXIT;
  END
  IF (LASTMONTH IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
  IF (M < LASTMONTH) THEN
  BEGIN
    FROMID = NULL;
    SELECT DECODE(EXTRACT(MONTH FROM :M),
                1, E.F1, 2, E.F2, 3, E.F3, 4, E.F4, 5, E.F5, 6, E.F6,
                7, E.F7, 8, E.F8, 9, E.F9, 10, E.F10, 11, E.F11, 12, E.F12)
      FROM TOSTATOK_CLOSE E
     WHERE E.FSCLAD = :SKLAD AND E.FYEAR = EXTRACT(YEAR FROM :M) AND E.FTOVAR = :TOVAR
      INTO :FROMID;
  END
  IF (FROMID IS NOT NULL) THEN
    SELECT FIRST 1 O.FID
      FROM TOSTATOK O
     WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD AND O.FID <= :FROMID
       AND O.FDATE + 0 <= :DT
     ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
      INTO :FID;
END^

/*
 * FITOGO = balance of the row of the same goods and warehouse with the
 * highest FID below this one (0 if none), plus FKOL for FKODOB 1, minus
 * FKOL for FKODOB 2, unchanged otherwise (stocktaking rows included).
 * "Below this FID" rather than "newest": the trimming inserts opening rows
 * with keys counted down under existing rows.
 * BEFORE INSERT only: the balance repair and the trimming rewrite FITOGO
 * afterwards and must keep their values.
 * Then the kept balances. The pair's TOSTATOK_LAST row is written even when
 * this row is not the newest: that write is the pair's lock. Two desks
 * posting the same goods at once cannot both pass it: the program's
 * transactions are snapshot transactions that wait, so the second one waits
 * for the first to end and, if the first committed, fails with an update
 * conflict (a pair new to the warehouse: a key violation) and its posting
 * is rolled back whole, to be posted again. A transaction that passed it saw
 * the pair's rows as they are now: neither the kept rows nor FITOGO are
 * built on a stale view (before the kept rows, two desks could chain from
 * the same row).
 */
CREATE TRIGGER TOSTATOK_BI FOR TOSTATOK
ACTIVE BEFORE INSERT POSITION 0
AS
  DECLARE VARIABLE PREV DOUBLE PRECISION;
  DECLARE VARIABLE NM DATE;
  DECLARE VARIABLE OLDID INTEGER;
  DECLARE VARIABLE OLDDATE DATE;
  DECLARE VARIABLE OLDMONTH DATE;
BEGIN
  IF (NEW.FID IS NULL) THEN
    NEW.FID = GEN_ID(GEN_TOSTATOK_ID, 1);

  PREV = NULL;
  -- Ordered on all three columns so that IDX_TOSTATOK_TOVAR_SKLAD_ID is walked
  -- from NEW.FID down (one probe); "order by fid desc" alone with the FID bound
  -- makes the optimizer pick IDX_TOSTATOK_ID_DESC and scan.
  SELECT FIRST 1 T.FITOGO
    FROM TOSTATOK T
   WHERE T.FTOVAR = NEW.FTOVAR
     AND T.FSCLAD = NEW.FSCLAD
     AND T.FID < NEW.FID
   ORDER BY T.FTOVAR DESC, T.FSCLAD DESC, T.FID DESC
    INTO :PREV;
  PREV = COALESCE(PREV, 0);

  IF (NEW.FKODOB = 1) THEN
    NEW.FITOGO = PREV + COALESCE(NEW.FKOL, 0);
  ELSE IF (NEW.FKODOB = 2) THEN
    NEW.FITOGO = PREV - COALESCE(NEW.FKOL, 0);
  ELSE
    NEW.FITOGO = PREV;

  IF (NEW.FTOVAR IS NULL OR NEW.FSCLAD IS NULL) THEN
    EXIT;
  NM = DATEADD(1 - EXTRACT(DAY FROM NEW.FDATE) DAY TO NEW.FDATE);
  -- The usual row: the pair's newest by key, dated in the pair's latest
  -- month. The month closings stay as they are: one UPDATE.
  UPDATE TOSTATOK_LAST
     SET FID = NEW.FID, FNUMDOC = NEW.FNUMDOC, FDATE = NEW.FDATE, FTIME = NEW.FTIME,
         FKOL = NEW.FKOL, FUP = NEW.FUP, FCENAZ = NEW.FCENAZ, FCENAR = NEW.FCENAR,
         FSUMZS = NEW.FSUMZS, FSUMRS = NEW.FSUMRS, FNS = NEW.FNS, FPFIRM = NEW.FPFIRM,
         FKODOB = NEW.FKODOB, FITOGO = NEW.FITOGO, FCODEDOC = NEW.FCODEDOC
   WHERE FSCLAD = NEW.FSCLAD AND FTOVAR = NEW.FTOVAR AND FID < NEW.FID AND FMONTH = :NM;
  IF (ROW_COUNT > 0) THEN
    EXIT;

  -- A new month, a row dated back or undated, a key below the newest, a
  -- pair's first row.
  OLDID = NULL;
  SELECT K.FID, K.FDATE, K.FMONTH
    FROM TOSTATOK_LAST K
   WHERE K.FSCLAD = NEW.FSCLAD AND K.FTOVAR = NEW.FTOVAR
    INTO :OLDID, :OLDDATE, :OLDMONTH;
  IF (OLDID IS NULL) THEN
  BEGIN
    -- A pair's first row: the goods' catalogue columns come with it.
    INSERT INTO TOSTATOK_LAST (FSCLAD, FTOVAR, FID, FNUMDOC, FDATE, FTIME, FKOL, FUP,
           FCENAZ, FCENAR, FSUMZS, FSUMRS, FNS, FPFIRM, FKODOB, FITOGO, FCODEDOC, FMONTH,
           FDESCR, FGROUP, FSHKOD2, FKOD)
    SELECT NEW.FSCLAD, NEW.FTOVAR, NEW.FID, NEW.FNUMDOC, NEW.FDATE, NEW.FTIME, NEW.FKOL, NEW.FUP,
           NEW.FCENAZ, NEW.FCENAR, NEW.FSUMZS, NEW.FSUMRS, NEW.FNS, NEW.FPFIRM, NEW.FKODOB,
           NEW.FITOGO, NEW.FCODEDOC, :NM, N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD
      FROM RDB$DATABASE
      LEFT JOIN TNOMENKL N ON N.FID = NEW.FTOVAR;
    EXIT;
  END
  -- Written also when this row is not the newest: the pair's lock.
  UPDATE TOSTATOK_LAST SET FMONTH = IIF(FMONTH IS NULL OR FMONTH < :NM, :NM, FMONTH)
   WHERE FSCLAD = NEW.FSCLAD AND FTOVAR = NEW.FTOVAR;
  IF (OLDID < NEW.FID) THEN
    UPDATE TOSTATOK_LAST
       SET FID = NEW.FID, FNUMDOC = NEW.FNUMDOC, FDATE = NEW.FDATE, FTIME = NEW.FTIME,
           FKOL = NEW.FKOL, FUP = NEW.FUP, FCENAZ = NEW.FCENAZ, FCENAR = NEW.FCENAR,
           FSUMZS = NEW.FSUMZS, FSUMRS = NEW.FSUMRS, FNS = NEW.FNS, FPFIRM = NEW.FPFIRM,
           FKODOB = NEW.FKODOB, FITOGO = NEW.FITOGO, FCODEDOC = NEW.FCODEDOC
     WHERE FSCLAD = NEW.FSCLAD AND FTOVAR = NEW.FTOVAR;
  IF (NM <> OLDMONTH) THEN
    EXECUTE PROCEDURE SP_KEPT_ADD(NEW.FSCLAD, NEW.FTOVAR, NEW.FID, NEW.FDATE, :OLDMONTH,
                                  IIF(OLDDATE IS NULL, NULL, OLDID), NEW.FITOGO, NEW.FCENAZ, NEW.FCENAR);
END^

/*
 * The kept balances follow a re-posted document's deleted rows and the
 * trimming. AFTER triggers: they never touch the row itself, so FITOGO keeps
 * the value it was given.
 */
CREATE TRIGGER TOSTATOK_AD FOR TOSTATOK
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  IF (OLD.FTOVAR IS NOT NULL AND OLD.FSCLAD IS NOT NULL) THEN
    EXECUTE PROCEDURE SP_KEPT_REMOVE(OLD.FSCLAD, OLD.FTOVAR, OLD.FID, OLD.FDATE);
END^

-- A moved row (key, date, goods, warehouse) is maintenance, rare: the pairs
-- it left and came to are worked out again whole. Another rewrite (FITOGO by
-- the balance repair, prices) only needs the copy in TOSTATOK_LAST, when it
-- is the pair's newest row, and the values of the closings that are the row.
CREATE TRIGGER TOSTATOK_AU FOR TOSTATOK
ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
  IF (NEW.FID IS DISTINCT FROM OLD.FID OR NEW.FDATE IS DISTINCT FROM OLD.FDATE
      OR NEW.FTOVAR IS DISTINCT FROM OLD.FTOVAR OR NEW.FSCLAD IS DISTINCT FROM OLD.FSCLAD) THEN
  BEGIN
    IF (OLD.FTOVAR IS NOT NULL AND OLD.FSCLAD IS NOT NULL) THEN
      EXECUTE PROCEDURE SP_KEPT_PAIR(OLD.FSCLAD, OLD.FTOVAR);
    IF (NEW.FTOVAR IS NOT NULL AND NEW.FSCLAD IS NOT NULL
        AND (NEW.FTOVAR IS DISTINCT FROM OLD.FTOVAR OR NEW.FSCLAD IS DISTINCT FROM OLD.FSCLAD)) THEN
      EXECUTE PROCEDURE SP_KEPT_PAIR(NEW.FSCLAD, NEW.FTOVAR);
  END
  ELSE
  BEGIN
    IF (NEW.FTOVAR IS NOT NULL AND NEW.FSCLAD IS NOT NULL AND NEW.FDATE IS NOT NULL
        AND (NEW.FITOGO IS DISTINCT FROM OLD.FITOGO OR NEW.FCENAZ IS DISTINCT FROM OLD.FCENAZ
             OR NEW.FCENAR IS DISTINCT FROM OLD.FCENAR)) THEN
      EXECUTE PROCEDURE SP_KEPT_CLOSE_ROW(NEW.FSCLAD, NEW.FTOVAR, NEW.FID, NEW.FDATE,
                                          NEW.FITOGO, NEW.FCENAZ, NEW.FCENAR);
    IF (EXISTS (SELECT 1 FROM TOSTATOK_LAST K
                 WHERE K.FSCLAD = NEW.FSCLAD AND K.FTOVAR = NEW.FTOVAR AND K.FID = NEW.FID)) THEN
      EXECUTE PROCEDURE SP_KEPT_LAST(NEW.FSCLAD, NEW.FTOVAR);
  END
END^

/*
 * The goods' catalogue columns in their kept rows follow the catalogue: a
 * goods row added (also under a key the ledger already names), changed in
 * one of those columns or in its key, or deleted (NULLs, as for goods the
 * catalogue lacks). Other columns cost nothing here: the reload, the CSV
 * import and the price writers mostly change those.
 */
CREATE TRIGGER TNOMENKL_KEPT FOR TNOMENKL
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (UPDATING) THEN
  BEGIN
    IF (NEW.FID IS NOT DISTINCT FROM OLD.FID AND NEW.FDESCR IS NOT DISTINCT FROM OLD.FDESCR
        AND NEW.FGROUP IS NOT DISTINCT FROM OLD.FGROUP AND NEW.FSHKOD2 IS NOT DISTINCT FROM OLD.FSHKOD2
        AND NEW.FKOD IS NOT DISTINCT FROM OLD.FKOD) THEN
      EXIT;
  END
  IF (DELETING OR (UPDATING AND NEW.FID IS DISTINCT FROM OLD.FID)) THEN
    UPDATE TOSTATOK_LAST SET FDESCR = NULL, FGROUP = NULL, FSHKOD2 = NULL, FKOD = NULL
     WHERE FTOVAR = OLD.FID;
  IF (NOT DELETING) THEN
    UPDATE TOSTATOK_LAST SET FDESCR = NEW.FDESCR, FGROUP = NEW.FGROUP, FSHKOD2 = NEW.FSHKOD2, FKOD = NEW.FKOD
     WHERE FTOVAR = NEW.FID;
END^

/*
 * The goods' total follows every write of their kept rows (the ledger's
 * triggers, the kept balances' procedures), in the same transaction: its
 * row is written when its pair's row is, so a posting takes the totals'
 * locks in the order it takes the pairs'. A write that changes neither the
 * balance, nor the date, nor the goods (the month, the pair's lock, the
 * catalogue columns) leaves it. The rebuild of the kept balances holds it
 * (KEPT_GOODS_HELD in the transaction's context) and writes the totals
 * whole afterwards.
 */
CREATE TRIGGER TOSTATOK_LAST_GOODS FOR TOSTATOK_LAST
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'KEPT_GOODS_HELD') IS NOT NULL) THEN
    EXIT;
  IF (UPDATING) THEN
  BEGIN
    IF (NEW.FTOVAR = OLD.FTOVAR AND NEW.FITOGO IS NOT DISTINCT FROM OLD.FITOGO
        AND NEW.FDATE IS NOT DISTINCT FROM OLD.FDATE) THEN
      EXIT;
  END
  IF (NOT INSERTING) THEN
    EXECUTE PROCEDURE SP_KEPT_GOODS(OLD.FTOVAR);
  IF (INSERTING OR (UPDATING AND NEW.FTOVAR <> OLD.FTOVAR)) THEN
    EXECUTE PROCEDURE SP_KEPT_GOODS(NEW.FTOVAR);
END^

/*
 * Year totals: a ledger row of goods TOVAR dated DT counted in (N 1) or
 * taken out (N -1) of its year's row, its values signed alike; a month's
 * columns hold the year's sums from January up to it, so the row's months
 * from the row's own on take them. A year's row comes with its first
 * counted row and goes with its last one, as a rebuild writes them.
 * Two desks may bring a goods item's first row of a year at once: the one
 * whose insert waited for the other's finds the row there once the other
 * has committed, and adds to it.
 */
CREATE PROCEDURE SP_YEAR_ADD (
  TOVAR  INTEGER,
  DT     DATE,
  N      INTEGER,
  QI     BIGINT,
  CI     INTEGER,
  QO     BIGINT,
  CO     INTEGER,
  SO     BIGINT
)
AS
  DECLARE VARIABLE Y SMALLINT;
  DECLARE VARIABLE M SMALLINT;
  DECLARE VARIABLE LEFTROWS INTEGER;
  DECLARE VARIABLE TRIES SMALLINT = 0;
BEGIN
  IF (TOVAR IS NULL OR DT IS NULL) THEN
    EXIT;
  Y = EXTRACT(YEAR FROM DT);
  M = EXTRACT(MONTH FROM DT);
  WHILE (TRIES < 2) DO
  BEGIN
    TRIES = TRIES + 1;
    UPDATE TOSTATOK_YEAR
       SET FROWS = FROWS + :N,
           QIN1 = QIN1 + IIF(:M <= 1, :QI, 0), QIN2 = QIN2 + IIF(:M <= 2, :QI, 0),
           QIN3 = QIN3 + IIF(:M <= 3, :QI, 0), QIN4 = QIN4 + IIF(:M <= 4, :QI, 0),
           QIN5 = QIN5 + IIF(:M <= 5, :QI, 0), QIN6 = QIN6 + IIF(:M <= 6, :QI, 0),
           QIN7 = QIN7 + IIF(:M <= 7, :QI, 0), QIN8 = QIN8 + IIF(:M <= 8, :QI, 0),
           QIN9 = QIN9 + IIF(:M <= 9, :QI, 0), QIN10 = QIN10 + IIF(:M <= 10, :QI, 0),
           QIN11 = QIN11 + IIF(:M <= 11, :QI, 0), QIN12 = QIN12 + IIF(:M <= 12, :QI, 0),
           CIN1 = CIN1 + IIF(:M <= 1, :CI, 0), CIN2 = CIN2 + IIF(:M <= 2, :CI, 0),
           CIN3 = CIN3 + IIF(:M <= 3, :CI, 0), CIN4 = CIN4 + IIF(:M <= 4, :CI, 0),
           CIN5 = CIN5 + IIF(:M <= 5, :CI, 0), CIN6 = CIN6 + IIF(:M <= 6, :CI, 0),
           CIN7 = CIN7 + IIF(:M <= 7, :CI, 0), CIN8 = CIN8 + IIF(:M <= 8, :CI, 0),
           CIN9 = CIN9 + IIF(:M <= 9, :CI, 0), CIN10 = CIN10 + IIF(:M <= 10, :CI, 0),
           CIN11 = CIN11 + IIF(:M <= 11, :CI, 0), CIN12 = CIN12 + IIF(:M <= 12, :CI, 0),
           QOUT1 = QOUT1 + IIF(:M <= 1, :QO, 0), QOUT2 = QOUT2 + IIF(:M <= 2, :QO, 0),
           QOUT3 = QOUT3 + IIF(:M <= 3, :QO, 0), QOUT4 = QOUT4 + IIF(:M <= 4, :QO, 0),
           QOUT5 = QOUT5 + IIF(:M <= 5, :QO, 0), QOUT6 = QOUT6 + IIF(:M <= 6, :QO, 0),
           QOUT7 = QOUT7 + IIF(:M <= 7, :QO, 0), QOUT8 = QOUT8 + IIF(:M <= 8, :QO, 0),
           QOUT9 = QOUT9 + IIF(:M <= 9, :QO, 0), QOUT10 = QOUT10 + IIF(:M <= 10, :QO, 0),
           QOUT11 = QOUT11 + IIF(:M <= 11, :QO, 0), QOUT12 = QOUT12 + IIF(:M <= 12, :QO, 0),
           COUT1 = COUT1 + IIF(:M <= 1, :CO, 0), COUT2 = COUT2 + IIF(:M <= 2, :CO, 0),
           COUT3 = COUT3 + IIF(:M <= 3, :CO, 0), COUT4 = COUT4 + IIF(:M <= 4, :CO, 0),
           COUT5 = COUT5 + IIF(:M <= 5, :CO, 0), COUT6 = COUT6 + IIF(:M <= 6, :CO, 0),
           COUT7 = COUT7 + IIF(:M <= 7, :CO, 0), COUT8 = COUT8 + IIF(:M <= 8, :CO, 0),
           COUT9 = COUT9 + IIF(:M <= 9, :CO, 0), COUT10 = COUT10 + IIF(:M <= 10, :CO, 0),
           COUT11 = COUT11 + IIF(:M <= 11, :CO, 0), COUT12 = COUT12 + IIF(:M <= 12, :CO, 0),
           SOUT1 = SOUT1 + IIF(:M <= 1, :SO, 0), SOUT2 = SOUT2 + IIF(:M <= 2, :SO, 0),
           SOUT3 = SOUT3 + IIF(:M <= 3, :SO, 0), SOUT4 = SOUT4 + IIF(:M <= 4, :SO, 0),
           SOUT5 = SOUT5 + IIF(:M <= 5, :SO, 0), SOUT6 = SOUT6 + IIF(:M <= 6, :SO, 0),
           SOUT7 = SOUT7 + IIF(:M <= 7, :SO, 0), SOUT8 = SOUT8 + IIF(:M <= 8, :SO, 0),
           SOUT9 = SOUT9 + IIF(:M <= 9, :SO, 0), SOUT10 = SOUT10 + IIF(:M <= 10, :SO, 0),
           SOUT11 = SOUT11 + IIF(:M <= 11, :SO, 0), SOUT12 = SOUT12 + IIF(:M <= 12, :SO, 0)
     WHERE FYEAR = :Y AND FTOVAR = :TOVAR
    RETURNING FROWS INTO :LEFTROWS;
    IF (ROW_COUNT > 0) THEN
    BEGIN
      IF (LEFTROWS <= 0) THEN
        DELETE FROM TOSTATOK_YEAR WHERE FYEAR = :Y AND FTOVAR = :TOVAR;
      LEAVE;
    END
    -- Taken away from a year without its row: the totals are being built
    -- again (see SP_YEAR_REBUILD), nothing to take from.
    IF (N <= 0) THEN
      LEAVE;
    BEGIN
      INSERT INTO TOSTATOK_YEAR (FYEAR, FTOVAR, FROWS,
             QIN1, QIN2, QIN3, QIN4, QIN5, QIN6, QIN7, QIN8, QIN9, QIN10, QIN11, QIN12, CIN1, CIN2, CIN3,
             CIN4, CIN5, CIN6, CIN7, CIN8, CIN9, CIN10, CIN11, CIN12, QOUT1, QOUT2, QOUT3, QOUT4, QOUT5,
             QOUT6, QOUT7, QOUT8, QOUT9, QOUT10, QOUT11, QOUT12, COUT1, COUT2, COUT3, COUT4, COUT5, COUT6,
             COUT7, COUT8, COUT9, COUT10, COUT11, COUT12, SOUT1, SOUT2, SOUT3, SOUT4, SOUT5, SOUT6, SOUT7,
             SOUT8, SOUT9, SOUT10, SOUT11, SOUT12)
      VALUES (:Y, :TOVAR, :N,
             IIF(:M <= 1, :QI, 0), IIF(:M <= 2, :QI, 0), IIF(:M <= 3, :QI, 0), IIF(:M <= 4, :QI, 0),
             IIF(:M <= 5, :QI, 0), IIF(:M <= 6, :QI, 0), IIF(:M <= 7, :QI, 0), IIF(:M <= 8, :QI, 0),
             IIF(:M <= 9, :QI, 0), IIF(:M <= 10, :QI, 0), IIF(:M <= 11, :QI, 0), IIF(:M <= 12, :QI, 0),
             IIF(:M <= 1, :CI, 0), IIF(:M <= 2, :CI, 0), IIF(:M <= 3, :CI, 0), IIF(:M <= 4, :CI, 0),
             IIF(:M <= 5, :CI, 0), IIF(:M <= 6, :CI, 0), IIF(:M <= 7, :CI, 0), IIF(:M <= 8, :CI, 0),
             IIF(:M <= 9, :CI, 0), IIF(:M <= 10, :CI, 0), IIF(:M <= 11, :CI, 0), IIF(:M <= 12, :CI, 0),
             IIF(:M <= 1, :QO, 0), IIF(:M <= 2, :QO, 0), IIF(:M <= 3, :QO, 0), IIF(:M <= 4, :QO, 0),
             IIF(:M <= 5, :QO, 0), IIF(:M <= 6, :QO, 0), IIF(:M <= 7, :QO, 0), IIF(:M <= 8, :QO, 0),
             IIF(:M <= 9, :QO, 0), IIF(:M <= 10, :QO, 0), IIF(:M <= 11, :QO, 0), IIF(:M <= 12, :QO, 0),
             IIF(:M <= 1, :CO, 0), IIF(:M <= 2, :CO, 0), IIF(:M <= 3, :CO, 0), IIF(:M <= 4, :CO, 0),
             IIF(:M <= 5, :CO, 0), IIF(:M <= 6, :CO, 0), IIF(:M <= 7, :CO, 0), IIF(:M <= 8, :CO, 0),
             IIF(:M <= 9, :CO, 0), IIF(:M <= 10, :CO, 0), IIF(:M <= 11, :CO, 0), IIF(:M <= 12, :CO, 0),
             IIF(:M <= 1, :SO, 0), IIF(:M <= 2, :SO, 0), IIF(:M <= 3, :SO, 0), IIF(:M <= 4, :SO, 0),
             IIF(:M <= 5, :SO, 0), IIF(:M <= 6, :SO, 0), IIF(:M <= 7, :SO, 0), IIF(:M <= 8, :SO, 0),
             IIF(:M <= 9, :SO, 0), IIF(:M <= 10, :SO, 0), IIF(:M <= 11, :SO, 0), IIF(:M <= 12, :SO, 0));
      LEAVE;
      WHEN GDSCODE unique_key_violation DO
      BEGIN
        IF (TRIES >= 2) THEN
          EXCEPTION;
      END
    END
  END
END^

/*
 * Year totals built whole from the ledger's rows (the upgrade's filling, the
 * trimming and the maintenance that bypasses the triggers): the rows are
 * summed per goods item, year and month first, then each month's columns
 * take the months up to it.
 */
CREATE PROCEDURE SP_YEAR_REBUILD
AS
BEGIN
  DELETE FROM TOSTATOK_YEAR;
  INSERT INTO TOSTATOK_YEAR (FYEAR, FTOVAR, FROWS,
         QIN1, QIN2, QIN3, QIN4, QIN5, QIN6, QIN7, QIN8, QIN9, QIN10, QIN11, QIN12, CIN1, CIN2, CIN3, CIN4,
         CIN5, CIN6, CIN7, CIN8, CIN9, CIN10, CIN11, CIN12, QOUT1, QOUT2, QOUT3, QOUT4, QOUT5, QOUT6, QOUT7,
         QOUT8, QOUT9, QOUT10, QOUT11, QOUT12, COUT1, COUT2, COUT3, COUT4, COUT5, COUT6, COUT7, COUT8, COUT9,
         COUT10, COUT11, COUT12, SOUT1, SOUT2, SOUT3, SOUT4, SOUT5, SOUT6, SOUT7, SOUT8, SOUT9, SOUT10,
         SOUT11, SOUT12)
  SELECT R.Y, R.FTOVAR, SUM(R.N),
         SUM(IIF(R.M <= 1, R.QIN, 0)), SUM(IIF(R.M <= 2, R.QIN, 0)), SUM(IIF(R.M <= 3, R.QIN, 0)),
         SUM(IIF(R.M <= 4, R.QIN, 0)), SUM(IIF(R.M <= 5, R.QIN, 0)), SUM(IIF(R.M <= 6, R.QIN, 0)),
         SUM(IIF(R.M <= 7, R.QIN, 0)), SUM(IIF(R.M <= 8, R.QIN, 0)), SUM(IIF(R.M <= 9, R.QIN, 0)),
         SUM(IIF(R.M <= 10, R.QIN, 0)), SUM(IIF(R.M <= 11, R.QIN, 0)), SUM(IIF(R.M <= 12, R.QIN, 0)),
         SUM(IIF(R.M <= 1, R.CIN, 0)), SUM(IIF(R.M <= 2, R.CIN, 0)), SUM(IIF(R.M <= 3, R.CIN, 0)),
         SUM(IIF(R.M <= 4, R.CIN, 0)), SUM(IIF(R.M <= 5, R.CIN, 0)), SUM(IIF(R.M <= 6, R.CIN, 0)),
         SUM(IIF(R.M <= 7, R.CIN, 0)), SUM(IIF(R.M <= 8, R.CIN, 0)), SUM(IIF(R.M <= 9, R.CIN, 0)),
         SUM(IIF(R.M <= 10, R.CIN, 0)), SUM(IIF(R.M <= 11, R.CIN, 0)), SUM(IIF(R.M <= 12, R.CIN, 0)),
         SUM(IIF(R.M <= 1, R.QOUT, 0)), SUM(IIF(R.M <= 2, R.QOUT, 0)), SUM(IIF(R.M <= 3, R.QOUT, 0)),
         SUM(IIF(R.M <= 4, R.QOUT, 0)), SUM(IIF(R.M <= 5, R.QOUT, 0)), SUM(IIF(R.M <= 6, R.QOUT, 0)),
         SUM(IIF(R.M <= 7, R.QOUT, 0)), SUM(IIF(R.M <= 8, R.QOUT, 0)), SUM(IIF(R.M <= 9, R.QOUT, 0)),
         SUM(IIF(R.M <= 10, R.QOUT, 0)), SUM(IIF(R.M <= 11, R.QOUT, 0)), SUM(IIF(R.M <= 12, R.QOUT, 0)),
         SUM(IIF(R.M <= 1, R.COUT, 0)), SUM(IIF(R.M <= 2, R.COUT, 0)), SUM(IIF(R.M <= 3, R.COUT, 0)),
         SUM(IIF(R.M <= 4, R.COUT, 0)), SUM(IIF(R.M <= 5, R.COUT, 0)), SUM(IIF(R.M <= 6, R.COUT, 0)),
         SUM(IIF(R.M <= 7, R.COUT, 0)), SUM(IIF(R.M <= 8, R.COUT, 0)), SUM(IIF(R.M <= 9, R.COUT, 0)),
         SUM(IIF(R.M <= 10, R.COUT, 0)), SUM(IIF(R.M <= 11, R.COUT, 0)), SUM(IIF(R.M <= 12, R.COUT, 0)),
         SUM(IIF(R.M <= 1, R.SOUT, 0)), SUM(IIF(R.M <= 2, R.SOUT, 0)), SUM(IIF(R.M <= 3, R.SOUT, 0)),
         SUM(IIF(R.M <= 4, R.SOUT, 0)), SUM(IIF(R.M <= 5, R.SOUT, 0)), SUM(IIF(R.M <= 6, R.SOUT, 0)),
         SUM(IIF(R.M <= 7, R.SOUT, 0)), SUM(IIF(R.M <= 8, R.SOUT, 0)), SUM(IIF(R.M <= 9, R.SOUT, 0)),
         SUM(IIF(R.M <= 10, R.SOUT, 0)), SUM(IIF(R.M <= 11, R.SOUT, 0)), SUM(IIF(R.M <= 12, R.SOUT, 0))
    FROM (SELECT O.FTOVAR, EXTRACT(YEAR FROM O.FDATE) AS Y, EXTRACT(MONTH FROM O.FDATE) AS M, COUNT(*) AS N,
                 SUM(IIF(O.FKODOB = 1 AND O.FCODEDOC = 1, COALESCE(CAST(ROUND(O.FKOL * 10000, 0) AS BIGINT), 0), 0)) AS QIN,
                 SUM(IIF(O.FKODOB = 1 AND O.FCODEDOC = 1 AND O.FKOL IS NOT NULL, 1, 0)) AS CIN,
                 SUM(IIF(O.FKODOB = 2 AND O.FCODEDOC = 2, COALESCE(CAST(ROUND(O.FKOL * 10000, 0) AS BIGINT), 0), 0)) AS QOUT,
                 SUM(IIF(O.FKODOB = 2 AND O.FCODEDOC = 2 AND O.FKOL IS NOT NULL, 1, 0)) AS COUT,
                 SUM(IIF(O.FKODOB = 2, COALESCE(CAST(ROUND(O.FSUMRS * 10000, 0) AS BIGINT), 0), 0)) AS SOUT
            FROM TOSTATOK O
           WHERE O.FTOVAR IS NOT NULL AND O.FDATE IS NOT NULL
             AND ((O.FKODOB = 1 AND O.FCODEDOC = 1) OR O.FKODOB = 2)
           GROUP BY 1, 2, 3) R
   GROUP BY R.Y, R.FTOVAR;
END^

/*
 * The year totals follow every ledger row written, moved or removed, in the
 * same transaction: after the kept balances' triggers, so that a posting
 * takes the totals' locks in the order it takes the pairs'. A rewrite of
 * other columns (FITOGO by the balance repair, prices) leaves them.
 */
CREATE TRIGGER TOSTATOK_YEAR_KEEP FOR TOSTATOK
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 1
AS
BEGIN
  IF (UPDATING) THEN
  BEGIN
    IF (NEW.FTOVAR IS NOT DISTINCT FROM OLD.FTOVAR AND NEW.FDATE IS NOT DISTINCT FROM OLD.FDATE
        AND NEW.FKODOB IS NOT DISTINCT FROM OLD.FKODOB AND NEW.FCODEDOC IS NOT DISTINCT FROM OLD.FCODEDOC
        AND NEW.FKOL IS NOT DISTINCT FROM OLD.FKOL AND NEW.FSUMRS IS NOT DISTINCT FROM OLD.FSUMRS) THEN
      EXIT;
  END
  IF (NOT INSERTING AND ((OLD.FKODOB = 1 AND OLD.FCODEDOC = 1) OR OLD.FKODOB = 2)) THEN
    EXECUTE PROCEDURE SP_YEAR_ADD(OLD.FTOVAR, OLD.FDATE, -1,
        IIF(OLD.FKODOB = 1, -COALESCE(CAST(ROUND(OLD.FKOL * 10000, 0) AS BIGINT), 0), 0),
        IIF(OLD.FKODOB = 1 AND OLD.FKOL IS NOT NULL, -1, 0),
        IIF(OLD.FKODOB = 2 AND OLD.FCODEDOC = 2, -COALESCE(CAST(ROUND(OLD.FKOL * 10000, 0) AS BIGINT), 0), 0),
        IIF(OLD.FKODOB = 2 AND OLD.FCODEDOC = 2 AND OLD.FKOL IS NOT NULL, -1, 0),
        IIF(OLD.FKODOB = 2, -COALESCE(CAST(ROUND(OLD.FSUMRS * 10000, 0) AS BIGINT), 0), 0));
  IF (NOT DELETING AND ((NEW.FKODOB = 1 AND NEW.FCODEDOC = 1) OR NEW.FKODOB = 2)) THEN
    EXECUTE PROCEDURE SP_YEAR_ADD(NEW.FTOVAR, NEW.FDATE, 1,
        IIF(NEW.FKODOB = 1, COALESCE(CAST(ROUND(NEW.FKOL * 10000, 0) AS BIGINT), 0), 0),
        IIF(NEW.FKODOB = 1 AND NEW.FKOL IS NOT NULL, 1, 0),
        IIF(NEW.FKODOB = 2 AND NEW.FCODEDOC = 2, COALESCE(CAST(ROUND(NEW.FKOL * 10000, 0) AS BIGINT), 0), 0),
        IIF(NEW.FKODOB = 2 AND NEW.FCODEDOC = 2 AND NEW.FKOL IS NOT NULL, 1, 0),
        IIF(NEW.FKODOB = 2, COALESCE(CAST(ROUND(NEW.FSUMRS * 10000, 0) AS BIGINT), 0), 0));
END^

/*
 * Stock of one warehouse on a date: for every goods item with ledger rows
 * in the warehouse dated on or before DT, its newest row by FID among
 * those, the balance's value (FITOGO x price of that row) and the goods'
 * catalogue fields. Goods missing from the catalogue still come out (with
 * empty catalogue fields) so maintenance can see them; zero balances and
 * deleted goods too: callers filter. In the order of goods keys.
 * The ledger keeps one balance per goods and warehouse, not per firm, so
 * FIRM is accepted for the callers' sake and not used.
 * A document posted later with an earlier date has the higher FID, so its
 * FITOGO also carries the movements it was posted after.
 * Walks the warehouse's kept newest rows, which carry the goods' catalogue
 * columns (a look-up per row cost about as much as the walk); only a pair
 * whose newest row is dated after DT reads the closing of DT's month (its
 * newest row from its latest month on) and walks down its ledger rows from
 * there to the first one dated up to DT.
 * FDESCR and FSHKOD2 go out as VARCHAR holding the catalogue's padded text
 * (equal once trimmed, as every reader takes them): a UTF8 CHAR output is
 * measured character by character at every move, about a fifth of the
 * procedure's time per row.
 */
CREATE PROCEDURE SP_GETOSTATOK_A (
  FIRM   VARCHAR(12),
  SKLAD    INTEGER,
  DT     DATE
)
RETURNS (
  FID      INTEGER,
  FNUMDOC  CHAR(9),
  FDATE    DATE,
  FTIME    TIME,
  FTOVAR   INTEGER,
  FKOL     DOUBLE PRECISION,
  FUP      INTEGER,
  FCENAZ   DOUBLE PRECISION,
  FCENAR   DOUBLE PRECISION,
  FSUMZS   DOUBLE PRECISION,
  FSUMRS   DOUBLE PRECISION,
  FNS      INTEGER,
  FSCLAD   INTEGER,
  FPFIRM   CHAR(12),
  FKODOB   INTEGER,
  FITOGO   DOUBLE PRECISION,
  FDESCR   VARCHAR(420),
  FGROUP   INTEGER,
  FSHKOD2  VARCHAR(180),
  FKOD     CHAR(20)
)
AS
  DECLARE VARIABLE GOODS INTEGER;
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE MON SMALLINT;
  DECLARE VARIABLE Y SMALLINT;
  DECLARE VARIABLE FROMID INTEGER;
  DECLARE VARIABLE LASTMONTH DATE;
BEGIN
  IF (DT IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
  MON = EXTRACT(MONTH FROM M);
  Y = EXTRACT(YEAR FROM M);
  FOR SELECT K.FMONTH, K.FID, K.FNUMDOC, K.FDATE, K.FTIME, K.FTOVAR, K.FKOL, K.FUP,
             K.FCENAZ, K.FCENAR,
             COALESCE(K.FITOGO, 0) * COALESCE(K.FCENAZ, 0),
             COALESCE(K.FITOGO, 0) * COALESCE(K.FCENAR, 0),
             K.FNS, K.FSCLAD, K.FPFIRM, K.FKODOB, K.FITOGO,
             K.FDESCR, K.FGROUP, K.FSHKOD2, K.FKOD
        FROM TOSTATOK_LAST K
       WHERE K.FSCLAD = :SKLAD
       ORDER BY K.FSCLAD, K.FTOVAR
        INTO :LASTMONTH, :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
             :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
             :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO,
             :FDESCR, :FGROUP, :FSHKOD2, :FKOD
  DO
  BEGIN
    IF (FDATE <= DT) THEN
      SUSPEND;
    ELSE IF (LASTMONTH IS NOT NULL) THEN
    BEGIN
      -- As SP_OSTATOK_ID, inline: a call per row costs more than the row.
      GOODS = FTOVAR;
      FROMID = FID;
      IF (M < LASTMONTH) THEN
      BEGIN
        FROMID = NULL;
        SELECT DECODE(:MON,
                      1, E.F1, 2, E.F2, 3, E.F3, 4, E.F4, 5, E.F5, 6, E.F6,
                      7, E.F7, 8, E.F8, 9, E.F9, 10, E.F10, 11, E.F11, 12, E.F12)
          FROM TOSTATOK_CLOSE E
         WHERE E.FSCLAD = :SKLAD AND E.FYEAR = :Y AND E.FTOVAR = :GOODS
          INTO :FROMID;
      END
      FID = NULL;
      IF (FROMID IS NOT NULL) THEN
        SELECT FIRST 1 O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP,
               O.FCENAZ, O.FCENAR,
               COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0),
               COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
               O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO
          FROM TOSTATOK O
         WHERE O.FTOVAR = :GOODS AND O.FSCLAD = :SKLAD AND O.FID <= :FROMID
           AND O.FDATE + 0 <= :DT
         ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
          INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
               :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
               :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO;
      IF (FID IS NOT NULL) THEN
        SUSPEND;
    END
  END
END^

/*
 * Stock of every warehouse on a date: as SP_GETOSTATOK_A, one row per
 * warehouse and goods item, in the order of warehouse and goods keys. On the
 * sale's path in pharmacy mode. Text columns as in SP_GETOSTATOK_A.
 */
CREATE PROCEDURE SP_GETOSTATOK_O (
  DT  DATE
)
RETURNS (
  FID      INTEGER,
  FNUMDOC  CHAR(9),
  FDATE    DATE,
  FTIME    TIME,
  FTOVAR   INTEGER,
  FKOL     DOUBLE PRECISION,
  FUP      INTEGER,
  FCENAZ   DOUBLE PRECISION,
  FCENAR   DOUBLE PRECISION,
  FSUMZS   DOUBLE PRECISION,
  FSUMRS   DOUBLE PRECISION,
  FNS      INTEGER,
  FSCLAD   INTEGER,
  FPFIRM   CHAR(12),
  FKODOB   INTEGER,
  FITOGO   DOUBLE PRECISION,
  FDESCR   VARCHAR(420),
  FGROUP   INTEGER,
  FSHKOD2  VARCHAR(180),
  FKOD     CHAR(20)
)
AS
  DECLARE VARIABLE SKLAD INTEGER;
  DECLARE VARIABLE GOODS INTEGER;
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE MON SMALLINT;
  DECLARE VARIABLE Y SMALLINT;
  DECLARE VARIABLE FROMID INTEGER;
  DECLARE VARIABLE LASTMONTH DATE;
BEGIN
  IF (DT IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
  MON = EXTRACT(MONTH FROM M);
  Y = EXTRACT(YEAR FROM M);
  FOR SELECT K.FMONTH, K.FID, K.FNUMDOC, K.FDATE, K.FTIME, K.FTOVAR, K.FKOL, K.FUP,
             K.FCENAZ, K.FCENAR,
             COALESCE(K.FITOGO, 0) * COALESCE(K.FCENAZ, 0),
             COALESCE(K.FITOGO, 0) * COALESCE(K.FCENAR, 0),
             K.FNS, K.FSCLAD, K.FPFIRM, K.FKODOB, K.FITOGO,
             K.FDESCR, K.FGROUP, K.FSHKOD2, K.FKOD
        FROM TOSTATOK_LAST K
       ORDER BY K.FSCLAD, K.FTOVAR
        INTO :LASTMONTH, :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
             :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
             :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO,
             :FDESCR, :FGROUP, :FSHKOD2, :FKOD
  DO
  BEGIN
    IF (FDATE <= DT) THEN
      SUSPEND;
    ELSE IF (LASTMONTH IS NOT NULL) THEN
    BEGIN
      -- As SP_OSTATOK_ID, inline: a call per row costs more than the row.
      GOODS = FTOVAR;
      SKLAD = FSCLAD;
      FROMID = FID;
      IF (M < LASTMONTH) THEN
      BEGIN
        FROMID = NULL;
        SELECT DECODE(:MON,
                      1, E.F1, 2, E.F2, 3, E.F3, 4, E.F4, 5, E.F5, 6, E.F6,
                      7, E.F7, 8, E.F8, 9, E.F9, 10, E.F10, 11, E.F11, 12, E.F12)
          FROM TOSTATOK_CLOSE E
         WHERE E.FSCLAD = :SKLAD AND E.FYEAR = :Y AND E.FTOVAR = :GOODS
          INTO :FROMID;
      END
      FID = NULL;
      IF (FROMID IS NOT NULL) THEN
        SELECT FIRST 1 O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP,
               O.FCENAZ, O.FCENAR,
               COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0),
               COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
               O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO
          FROM TOSTATOK O
         WHERE O.FTOVAR = :GOODS AND O.FSCLAD = :SKLAD AND O.FID <= :FROMID
           AND O.FDATE + 0 <= :DT
         ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
          INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
               :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
               :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO;
      IF (FID IS NOT NULL) THEN
        SUSPEND;
    END
  END
END^

/*
 * SP_GETOSTATOK_A restricted to the goods of one group (by the goods'
 * current group in the catalogue). Walks the group's goods and takes each
 * one's kept newest row, or when that is dated after DT its row on DT.
 */
CREATE PROCEDURE SP_GETOSTATOK_GA (
  FIRM   VARCHAR(12),
  SKLAD    INTEGER,
  GRP    INTEGER,
  DT     DATE
)
RETURNS (
  FID      INTEGER,
  FNUMDOC  CHAR(9),
  FDATE    DATE,
  FTIME    TIME,
  FTOVAR   INTEGER,
  FKOL     DOUBLE PRECISION,
  FUP      INTEGER,
  FCENAZ   DOUBLE PRECISION,
  FCENAR   DOUBLE PRECISION,
  FSUMZS   DOUBLE PRECISION,
  FSUMRS   DOUBLE PRECISION,
  FNS      INTEGER,
  FSCLAD   INTEGER,
  FPFIRM   CHAR(12),
  FKODOB   INTEGER,
  FITOGO   DOUBLE PRECISION,
  FDESCR   CHAR(420),
  FKOD     CHAR(20),
  FGROUP   INTEGER,
  FSHKOD2  CHAR(180)
)
AS
  DECLARE VARIABLE GOODS INTEGER;
  DECLARE VARIABLE LASTID INTEGER;
  DECLARE VARIABLE LASTDATE DATE;
BEGIN
  IF (DT IS NULL) THEN
    EXIT;
  FOR SELECT N.FID, N.FDESCR, N.FKOD, N.FGROUP, N.FSHKOD2
        FROM TNOMENKL N
       WHERE N.FGROUP = :GRP
        INTO :GOODS, :FDESCR, :FKOD, :FGROUP, :FSHKOD2
  DO
  BEGIN
    LASTID = NULL;
    LASTDATE = NULL;
    SELECT K.FID, K.FDATE FROM TOSTATOK_LAST K
     WHERE K.FSCLAD = :SKLAD AND K.FTOVAR = :GOODS
      INTO :LASTID, :LASTDATE;
    IF (LASTID IS NOT NULL) THEN
    BEGIN
      IF (LASTDATE IS NULL OR LASTDATE > DT) THEN
        EXECUTE PROCEDURE SP_OSTATOK_ID(:SKLAD, :GOODS, :DT) RETURNING_VALUES :LASTID;
    END
    IF (LASTID IS NOT NULL) THEN
    BEGIN
      SELECT O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL,
             O.FUP, O.FCENAZ, O.FCENAR,
             COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0),
             COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
             O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO
        FROM TOSTATOK O
       WHERE O.FID = :LASTID
        INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL,
             :FUP, :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
             :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO;
      SUSPEND;
    END
  END
END^

/*
 * Package balance of a warehouse on a date: per goods item, its TUPAK row
 * with the highest FID dated on or before DT (the running totals as the
 * package writers left them); FDATE is the date of the last operation.
 */
CREATE PROCEDURE SP_GETOSTATOK_U (
  SKLAD    INTEGER,
  DT     DATE
)
RETURNS (
  FID     INTEGER,
  FDATE   DATE,
  FTOVAR  INTEGER,
  FKOLVO  DOUBLE PRECISION,
  FUPAK   INTEGER,
  FSKLAD  INTEGER,
  FDESCR  CHAR(420)
)
AS
  DECLARE VARIABLE LASTID INTEGER;
BEGIN
  FOR SELECT MAX(U.FID)
        FROM TUPAK U
       WHERE U.FSKLAD = :SKLAD
         AND U.FDATE <= :DT
       GROUP BY U.FTOVAR
        INTO :LASTID
  DO
  BEGIN
    SELECT U.FID, U.FDATE, U.FTOVAR, U.FKOLVO, U.FUPAK, U.FSKLAD, U.FDESCR
      FROM TUPAK U
     WHERE U.FID = :LASTID
      INTO :FID, :FDATE, :FTOVAR, :FKOLVO, :FUPAK, :FSKLAD, :FDESCR;
    SUSPEND;
  END
END^

/*
 * The 17 ledger columns (FID..FCODEDOC) of each warehouse's and goods
 * item's newest row dated on or before DT. Gives the posting datasets'
 * default text something to open. From the kept balances, as SP_GETOSTATOK_O.
 */
CREATE PROCEDURE SP_GETOSTATOK_alt (
  DT  DATE
)
RETURNS (
  FID       INTEGER,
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
  FCODEDOC  SMALLINT
)
AS
  DECLARE VARIABLE SKLAD INTEGER;
  DECLARE VARIABLE GOODS INTEGER;
  DECLARE VARIABLE LASTID INTEGER;
BEGIN
  IF (DT IS NULL) THEN
    EXIT;
  FOR SELECT K.FSCLAD, K.FTOVAR, K.FID, K.FNUMDOC, K.FDATE, K.FTIME, K.FTOVAR, K.FKOL, K.FUP,
             K.FCENAZ, K.FCENAR, K.FSUMZS, K.FSUMRS, K.FNS, K.FSCLAD,
             K.FPFIRM, K.FKODOB, K.FITOGO, K.FCODEDOC
        FROM TOSTATOK_LAST K
       ORDER BY K.FSCLAD, K.FTOVAR
        INTO :SKLAD, :GOODS, :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
             :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS, :FNS, :FSCLAD,
             :FPFIRM, :FKODOB, :FITOGO, :FCODEDOC
  DO
  BEGIN
    LASTID = FID;
    IF (FDATE IS NULL OR FDATE > DT) THEN
    BEGIN
      EXECUTE PROCEDURE SP_OSTATOK_ID(:SKLAD, :GOODS, :DT) RETURNING_VALUES :LASTID;
      IF (LASTID IS NOT NULL) THEN
        SELECT O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP,
               O.FCENAZ, O.FCENAR, O.FSUMZS, O.FSUMRS, O.FNS, O.FSCLAD,
               O.FPFIRM, O.FKODOB, O.FITOGO, O.FCODEDOC
          FROM TOSTATOK O
         WHERE O.FID = :LASTID
          INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
               :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS, :FNS, :FSCLAD,
               :FPFIRM, :FKODOB, :FITOGO, :FCODEDOC;
    END
    IF (LASTID IS NOT NULL) THEN
      SUSPEND;
  END
END^

/*
 * Journal day totals: adds N rows of the given sums to the writer's own row
 * of the key (made when missing). Each sum is taken in the journals' unit,
 * ten-thousandths, so that totals added and taken back leave nothing behind.
 */
CREATE PROCEDURE SP_JOURNAL_DAY_ADD (
  SIDE     SMALLINT,
  DAYDATE  DATE,
  SKLAD    INTEGER,
  REG1     INTEGER,
  REG2     INTEGER,
  UD       INTEGER,
  N        INTEGER,
  SUMZ     DOUBLE PRECISION,
  SUMR     DOUBLE PRECISION
)
AS
  DECLARE VARIABLE STRIPE BIGINT;
  DECLARE VARIABLE Z BIGINT;
  DECLARE VARIABLE R BIGINT;
BEGIN
  STRIPE = CURRENT_CONNECTION;
  Z = N * COALESCE(CAST(SUMZ * 10000 AS BIGINT), 0);
  R = N * COALESCE(CAST(SUMR * 10000 AS BIGINT), 0);
  UPDATE TJOURNAL_DAYS
     SET JDAY_COUNT = JDAY_COUNT + :N, JDAY_SUMZ = JDAY_SUMZ + :Z, JDAY_SUMR = JDAY_SUMR + :R
   WHERE JDAY_SIDE = :SIDE AND JDAY_SKLAD IS NOT DISTINCT FROM :SKLAD AND JDAY_DATE IS NOT DISTINCT FROM :DAYDATE
     AND JDAY_REG1 IS NOT DISTINCT FROM :REG1 AND JDAY_REG2 IS NOT DISTINCT FROM :REG2
     AND JDAY_UD IS NOT DISTINCT FROM :UD AND JDAY_STRIPE = :STRIPE;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO TJOURNAL_DAYS (JDAY_SIDE, JDAY_DATE, JDAY_SKLAD, JDAY_REG1, JDAY_REG2, JDAY_UD, JDAY_STRIPE,
                               JDAY_COUNT, JDAY_SUMZ, JDAY_SUMR)
    VALUES (:SIDE, :DAYDATE, :SKLAD, :REG1, :REG2, :UD, :STRIPE, :N, :Z, :R);
END^

/*
 * Journal day totals made anew from the journals' rows, one row per key.
 * The upgrade fills them so; trimming and the balance repair call it again.
 */
CREATE PROCEDURE SP_JOURNAL_DAYS_REBUILD
AS
BEGIN
  DELETE FROM TJOURNAL_DAYS;
  INSERT INTO TJOURNAL_DAYS (JDAY_SIDE, JDAY_DATE, JDAY_SKLAD, JDAY_REG1, JDAY_REG2, JDAY_UD, JDAY_STRIPE,
                             JDAY_COUNT, JDAY_SUMZ, JDAY_SUMR)
  SELECT 1, FDATE, FSKLAD, FREG1, FREG2, FUD, 0, COUNT(*),
         SUM(COALESCE(CAST(FSUMZ * 10000 AS BIGINT), 0)), SUM(COALESCE(CAST(FSUMR * 10000 AS BIGINT), 0))
    FROM TJPRICHOD
   GROUP BY FDATE, FSKLAD, FREG1, FREG2, FUD;
  INSERT INTO TJOURNAL_DAYS (JDAY_SIDE, JDAY_DATE, JDAY_SKLAD, JDAY_REG1, JDAY_REG2, JDAY_UD, JDAY_STRIPE,
                             JDAY_COUNT, JDAY_SUMZ, JDAY_SUMR)
  SELECT 2, FDATE, FSKLAD, FREG1, FREG2, FUD, 0, COUNT(*),
         SUM(COALESCE(CAST(FSUMZ * 10000 AS BIGINT), 0)), SUM(COALESCE(CAST(FSUMR * 10000 AS BIGINT), 0))
    FROM TJRASCHOD
   GROUP BY FDATE, FSKLAD, FREG1, FREG2, FUD;
END^

/*
 * The day totals follow every write of a journal row (posting, saving,
 * taking back, deleting, trimming, rows received from another store), in the
 * writer's transaction. A write that changes none of the totals' columns
 * (the print queue's mark, the receipt's number, the cash document) leaves
 * them.
 */
CREATE TRIGGER TJPRICHOD_DAYS FOR TJPRICHOD
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (UPDATING) THEN
  BEGIN
    IF (NEW.FDATE IS NOT DISTINCT FROM OLD.FDATE AND NEW.FSKLAD IS NOT DISTINCT FROM OLD.FSKLAD
        AND NEW.FREG1 IS NOT DISTINCT FROM OLD.FREG1 AND NEW.FREG2 IS NOT DISTINCT FROM OLD.FREG2
        AND NEW.FUD IS NOT DISTINCT FROM OLD.FUD AND NEW.FSUMZ IS NOT DISTINCT FROM OLD.FSUMZ
        AND NEW.FSUMR IS NOT DISTINCT FROM OLD.FSUMR) THEN
      EXIT;
  END
  IF (NOT INSERTING) THEN
    EXECUTE PROCEDURE SP_JOURNAL_DAY_ADD(1, OLD.FDATE, OLD.FSKLAD, OLD.FREG1, OLD.FREG2, OLD.FUD, -1, OLD.FSUMZ,
                                         OLD.FSUMR);
  IF (NOT DELETING) THEN
    EXECUTE PROCEDURE SP_JOURNAL_DAY_ADD(1, NEW.FDATE, NEW.FSKLAD, NEW.FREG1, NEW.FREG2, NEW.FUD, 1, NEW.FSUMZ,
                                         NEW.FSUMR);
END^

CREATE TRIGGER TJRASCHOD_DAYS FOR TJRASCHOD
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (UPDATING) THEN
  BEGIN
    IF (NEW.FDATE IS NOT DISTINCT FROM OLD.FDATE AND NEW.FSKLAD IS NOT DISTINCT FROM OLD.FSKLAD
        AND NEW.FREG1 IS NOT DISTINCT FROM OLD.FREG1 AND NEW.FREG2 IS NOT DISTINCT FROM OLD.FREG2
        AND NEW.FUD IS NOT DISTINCT FROM OLD.FUD AND NEW.FSUMZ IS NOT DISTINCT FROM OLD.FSUMZ
        AND NEW.FSUMR IS NOT DISTINCT FROM OLD.FSUMR) THEN
      EXIT;
  END
  IF (NOT INSERTING) THEN
    EXECUTE PROCEDURE SP_JOURNAL_DAY_ADD(2, OLD.FDATE, OLD.FSKLAD, OLD.FREG1, OLD.FREG2, OLD.FUD, -1, OLD.FSUMZ,
                                         OLD.FSUMR);
  IF (NOT DELETING) THEN
    EXECUTE PROCEDURE SP_JOURNAL_DAY_ADD(2, NEW.FDATE, NEW.FSKLAD, NEW.FREG1, NEW.FREG2, NEW.FUD, 1, NEW.FSUMZ,
                                         NEW.FSUMR);
END^

/* A sale's journal row keeps the desk of the connection that saved it. */
CREATE TRIGGER TJRASCHOD_DESK FOR TJRASCHOD
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.FDESK IS NULL) THEN
    NEW.FDESK = RDB$GET_CONTEXT('USER_SESSION', 'DERADO7RE_DESK');
END^

SET TERM ; ^

COMMIT;

/* ===================================================================
 * The count of committed changes of the schema, whoever makes them: a
 * desk prepares its kept statements again when it has moved.
 * =================================================================== */

CREATE GENERATOR GEN_SCHEMA_CHANGES;

SET TERM ^ ;

/* A change of the schema marks its transaction. */
CREATE TRIGGER TR_SCHEMA_CHANGE_MARK
ACTIVE AFTER ANY DDL STATEMENT POSITION 0
AS
  DECLARE VARIABLE R INTEGER;
BEGIN
  R = RDB$SET_CONTEXT('USER_TRANSACTION', 'DERADO7RE_SCHEMA_CHANGED', '1');
END^

/* The count moves when the marked transaction commits. */
CREATE TRIGGER TR_SCHEMA_CHANGE_COUNT
ACTIVE ON TRANSACTION COMMIT POSITION 0
AS
  DECLARE VARIABLE N BIGINT;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'DERADO7RE_SCHEMA_CHANGED') IS NOT NULL) THEN
    N = GEN_ID(GEN_SCHEMA_CHANGES, 1);
END^

SET TERM ; ^

COMMIT;

/* ===================================================================
 * Starting rows for the default settings: own firm code "1", default
 * buyer "0", warehouse 0.
 * =================================================================== */

INSERT INTO TFIRM (FID, FOBJECT, FSHORTNAME, FFULLNAME, FPRIZNAK, FSKIDKA_POKUP)
VALUES (1, '1', 'Моя фирма', 'Моя фирма', 0, 0);

INSERT INTO TFIRM (FID, FOBJECT, FSHORTNAME, FPRIZNAK, FSKIDKA_POKUP)
VALUES (0, '0', 'Розничный покупатель', 2, 0);

INSERT INTO TSKLAD (FID, FKOD, FDESCR, FMOL)
VALUES (0, '0', 'Основной склад', '');

INSERT INTO TKASSA_LOCK (FID, FCOUNT) VALUES (1, 0);

-- The newest schema: the last step of db/upgrade.
INSERT INTO TDB_VERSION (FID, FVERSION) VALUES (1, 29);

-- Next firm key is 2; GEN_TSKLAD_ID stays 0 (next warehouse key 1).
SET GENERATOR GEN_TFIRM_ID TO 1;

COMMIT;
