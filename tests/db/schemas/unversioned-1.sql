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

-- Sale lines start at 101: every log-in deletes TDDRASCHOD rows with FID<101.
-- SET GENERATOR rather than START WITH, whose meaning changed in Firebird 4.
SET GENERATOR GEN_TDDRASCHOD_ID TO 100;

/* ===================================================================
 * Indexes for the hot paths. None is unique: barcodes may repeat and a
 * transfer has two journal rows per document number.
 * =================================================================== */

-- Catalogue look-ups by barcode, code, group and name.
CREATE INDEX IDX_TNOMENKL_SHKOD ON TNOMENKL (FSHKOD);
CREATE INDEX IDX_TNOMENKL_KOD ON TNOMENKL (FKOD);
CREATE INDEX IDX_TNOMENKL_GROUP ON TNOMENKL (FGROUP);
CREATE INDEX IDX_TNOMENKL_DESCR ON TNOMENKL (FDESCR);   -- needs the 8 KiB page
CREATE INDEX IDX_TSHKOD_SHKOD ON TSHKOD (FSHKOD);
CREATE INDEX IDX_TSHKOD_KOD ON TSHKOD (FKOD);
CREATE INDEX IDX_TVIP_SHKOD ON TVIP (FSHKOD);
CREATE INDEX IDX_TFASOVKA_SHKOD ON TFASOVKA (FSHKOD);
CREATE INDEX IDX_TFIRM_OBJECT ON TFIRM (FOBJECT);

-- Ledger. The first one serves the trigger's predecessor and the current
-- balance (where ftovar=.. and fsclad=.. order by fid desc).
CREATE DESCENDING INDEX IDX_TOSTATOK_TOVAR_SKLAD_ID ON TOSTATOK (FTOVAR, FSCLAD, FID);
CREATE DESCENDING INDEX IDX_TOSTATOK_TOVAR_ID ON TOSTATOK (FTOVAR, FID);
CREATE DESCENDING INDEX IDX_TOSTATOK_ID_DESC ON TOSTATOK (FID);
CREATE INDEX IDX_TOSTATOK_SKLAD_DATE ON TOSTATOK (FSCLAD, FDATE);
CREATE INDEX IDX_TOSTATOK_DATE ON TOSTATOK (FDATE);
CREATE INDEX IDX_TOSTATOK_NUMDOC_CODEDOC ON TOSTATOK (FNUMDOC, FCODEDOC);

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

-- Cash: previous balance is the newest row by FID.
CREATE DESCENDING INDEX IDX_TKASSA_ID_DESC ON TKASSA (FID);
CREATE INDEX IDX_TKASSA_DATE ON TKASSA (FDATE);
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

/* ===================================================================
 * Ledger running balance and stock procedures
 * =================================================================== */

SET TERM ^ ;

/*
 * FITOGO = balance of the row of the same goods and warehouse with the
 * highest FID below this one (0 if none), plus FKOL for FKODOB 1, minus
 * FKOL for FKODOB 2, unchanged otherwise (stocktaking rows included).
 * "Below this FID" rather than "newest": the trimming inserts opening rows
 * with keys counted down under existing rows.
 * BEFORE INSERT only: the balance repair and the trimming rewrite FITOGO
 * afterwards and must keep their values.
 * Sees committed rows and its own transaction's rows only; two
 * workstations posting the same goods at once may chain from the same
 * row (the backup's balance repair re-chains recent rows).
 */
CREATE TRIGGER TOSTATOK_BI FOR TOSTATOK
ACTIVE BEFORE INSERT POSITION 0
AS
  DECLARE VARIABLE PREV DOUBLE PRECISION;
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
END^

/*
 * Stock of one warehouse on a date: for every goods item with ledger rows
 * in the warehouse dated on or before DT, its newest row by FID among
 * those, the balance's value (FITOGO x price of that row) and the goods'
 * catalogue fields. Goods missing from the catalogue still come out (with
 * empty catalogue fields) so maintenance can see them; zero balances and
 * deleted goods too: callers filter.
 * The ledger keeps one balance per goods and warehouse, not per firm, so
 * FIRM is accepted for the callers' sake and not used.
 * A document posted later with an earlier date has the higher FID, so its
 * FITOGO also carries the movements it was posted after.
 */
CREATE PROCEDURE SP_GETOSTATOK_A (
  FIRM   VARCHAR(12),
  SKLAD  INTEGER,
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
  FGROUP   INTEGER,
  FSHKOD2  CHAR(180),
  FKOD     CHAR(6)
)
AS
  DECLARE VARIABLE LASTID INTEGER;
BEGIN
  FOR SELECT MAX(O.FID)
        FROM TOSTATOK O
       WHERE O.FSCLAD = :SKLAD
         AND O.FDATE <= :DT
       GROUP BY O.FTOVAR
        INTO :LASTID
  DO
  BEGIN
    SELECT O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP,
           O.FCENAZ, O.FCENAR,
           COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0),
           COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
           O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO,
           N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD
      FROM TOSTATOK O
      LEFT JOIN TNOMENKL N ON N.FID = O.FTOVAR
     WHERE O.FID = :LASTID
      INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
           :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
           :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO,
           :FDESCR, :FGROUP, :FSHKOD2, :FKOD;
    SUSPEND;
  END
END^

/*
 * Stock of every warehouse on a date: as SP_GETOSTATOK_A, one row per
 * warehouse and goods item. On the sale's path in pharmacy mode.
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
  FDESCR   CHAR(420),
  FGROUP   INTEGER,
  FSHKOD2  CHAR(180),
  FKOD     CHAR(6)
)
AS
  DECLARE VARIABLE LASTID INTEGER;
BEGIN
  FOR SELECT MAX(O.FID)
        FROM TOSTATOK O
       WHERE O.FDATE <= :DT
       GROUP BY O.FSCLAD, O.FTOVAR
        INTO :LASTID
  DO
  BEGIN
    SELECT O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP,
           O.FCENAZ, O.FCENAR,
           COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0),
           COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
           O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO,
           N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD
      FROM TOSTATOK O
      LEFT JOIN TNOMENKL N ON N.FID = O.FTOVAR
     WHERE O.FID = :LASTID
      INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
           :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
           :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO,
           :FDESCR, :FGROUP, :FSHKOD2, :FKOD;
    SUSPEND;
  END
END^

/*
 * SP_GETOSTATOK_A restricted to the goods of one group (by the goods'
 * current group in the catalogue). Walks the group's goods and takes each
 * one's newest row through IDX_TOSTATOK_TOVAR_SKLAD_ID, stopping at the
 * first row dated on or before DT.
 */
CREATE PROCEDURE SP_GETOSTATOK_GA (
  FIRM   VARCHAR(12),
  SKLAD  INTEGER,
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
  FKOD     CHAR(6),
  FGROUP   INTEGER,
  FSHKOD2  CHAR(180)
)
AS
  DECLARE VARIABLE GOODS INTEGER;
BEGIN
  FOR SELECT N.FID, N.FDESCR, N.FKOD, N.FGROUP, N.FSHKOD2
        FROM TNOMENKL N
       WHERE N.FGROUP = :GRP
        INTO :GOODS, :FDESCR, :FKOD, :FGROUP, :FSHKOD2
  DO
  BEGIN
    FID = NULL;
    SELECT FIRST 1 O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL,
           O.FUP, O.FCENAZ, O.FCENAR,
           COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0),
           COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
           O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO
      FROM TOSTATOK O
     WHERE O.FTOVAR = :GOODS
       AND O.FSCLAD = :SKLAD
       AND O.FDATE + 0 <= :DT      -- "+ 0": no date-index bitmap per goods item
     ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
      INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL,
           :FUP, :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
           :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO;
    IF (FID IS NOT NULL) THEN
      SUSPEND;
  END
END^

/*
 * Package balance of a warehouse on a date: per goods item, its TUPAK row
 * with the highest FID dated on or before DT (the running totals as the
 * package writers left them); FDATE is the date of the last operation.
 */
CREATE PROCEDURE SP_GETOSTATOK_U (
  SKLAD  INTEGER,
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
 * default text something to open.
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
  DECLARE VARIABLE LASTID INTEGER;
BEGIN
  FOR SELECT MAX(O.FID)
        FROM TOSTATOK O
       WHERE O.FDATE <= :DT
       GROUP BY O.FSCLAD, O.FTOVAR
        INTO :LASTID
  DO
  BEGIN
    SELECT O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP,
           O.FCENAZ, O.FCENAR, O.FSUMZS, O.FSUMRS, O.FNS, O.FSCLAD,
           O.FPFIRM, O.FKODOB, O.FITOGO, O.FCODEDOC
      FROM TOSTATOK O
     WHERE O.FID = :LASTID
      INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
           :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS, :FNS, :FSCLAD,
           :FPFIRM, :FKODOB, :FITOGO, :FCODEDOC;
    SUSPEND;
  END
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

-- Next firm key is 2; GEN_TSKLAD_ID stays 0 (next warehouse key 1).
SET GENERATOR GEN_TFIRM_ID TO 1;

COMMIT;
