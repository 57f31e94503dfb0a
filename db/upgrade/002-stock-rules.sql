/*
 * Upgrade step 2: the indexes, stock procedures and triggers of schema
 * version 1, as db/create.sql made them then, and the rows they keep. Run by
 * the program in one transaction after step 1 made the tables: an index that
 * is missing, or differs, is made as written here; a procedure or trigger is
 * created or replaced by the text here; every other statement runs as it
 * stands. Frozen: later schemas change the database through later steps.
 */

-- Indexes an earlier schema had and this one replaced with (column, FID) pairs.
DROP INDEX IDX_TNOMENKL_SHKOD;
DROP INDEX IDX_TNOMENKL_KOD;
DROP INDEX IDX_TNOMENKL_GROUP;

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
-- The kept balances of one goods item in every warehouse: the sale's
-- same-barcode chooser lists them, and a catalogue change reaches the goods'
-- kept rows through it (TNOMENKL_KEPT).
CREATE INDEX IDX_TOSTATOK_LAST_TOVAR ON TOSTATOK_LAST (FTOVAR);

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
 * Kept balances: the pair's row TOSTATOK_LAST as the ledger shows it now:
 * its newest row, or none. Its FMONTH is left as it is: the callers keep it.
 */
CREATE PROCEDURE SP_KEPT_LAST (
  SKLAD  INTEGER,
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
 * Kept balances: the pair's kept rows worked out again from all its ledger
 * rows (as stock::rebuildKeptBalances does for every pair). For maintenance
 * that moves rows between pairs, dates or keys.
 */
CREATE PROCEDURE SP_KEPT_PAIR (
  SKLAD  INTEGER,
  TOVAR  INTEGER
)
AS
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE ID INTEGER;
  DECLARE VARIABLE PM DATE;
  DECLARE VARIABLE RUNMAX INTEGER;
BEGIN
  DELETE FROM TOSTATOK_MONTH WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR;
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
    -- A month followed by another is no longer the latest: it gets its closing.
    IF (PM IS NULL) THEN
      RUNMAX = ID;
    ELSE
    BEGIN
      INSERT INTO TOSTATOK_MONTH (FSCLAD, FTOVAR, FMONTH, FID) VALUES (:SKLAD, :TOVAR, :PM, :RUNMAX);
      RUNMAX = MAXVALUE(RUNMAX, ID);
    END
    PM = M;
  END
  UPDATE TOSTATOK_LAST SET FMONTH = :PM WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR;
END^

/*
 * Kept balances: a ledger row of the pair with key ID dated DT is being
 * inserted (not yet visible) into a pair whose latest month was OLDMONTH, and
 * DT lies in another month. CLOSING is the pair's newest dated row so far
 * when the caller knows it. The caller keeps TOSTATOK_LAST (and has written
 * it: that is the pair's lock, see TOSTATOK_BI).
 */
CREATE PROCEDURE SP_KEPT_ADD (
  SKLAD     INTEGER,
  TOVAR     INTEGER,
  ID        INTEGER,
  DT        DATE,
  OLDMONTH  DATE,
  CLOSING   INTEGER
)
AS
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE PREVID INTEGER;
BEGIN
  IF (DT IS NULL OR OLDMONTH IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
  IF (M = OLDMONTH) THEN
    EXIT;
  IF (M > OLDMONTH) THEN
  BEGIN
    -- A new month: the month left gets its closing, the newest dated row so
    -- far (every dated row lies in it or before it).
    IF (CLOSING IS NULL) THEN
      SELECT FIRST 1 O.FID
        FROM TOSTATOK O
       WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD AND O.FDATE + 0 IS NOT NULL
       ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
        INTO :CLOSING;
    INSERT INTO TOSTATOK_MONTH (FSCLAD, FTOVAR, FMONTH, FID) VALUES (:SKLAD, :TOVAR, :OLDMONTH, :CLOSING);
    EXIT;
  END
  -- Dated back into an earlier month: it closes every month from its own up
  -- to the latest one where its key is higher.
  UPDATE TOSTATOK_MONTH SET FID = :ID
   WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR AND FMONTH > :M AND FID < :ID;
  UPDATE TOSTATOK_MONTH SET FID = MAXVALUE(FID, :ID)
   WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR AND FMONTH = :M;
  IF (ROW_COUNT = 0) THEN
  BEGIN
    -- The month's first row: its closing also holds the month before's.
    PREVID = NULL;
    SELECT FIRST 1 E.FID
      FROM TOSTATOK_MONTH E
     WHERE E.FSCLAD = :SKLAD AND E.FTOVAR = :TOVAR AND E.FMONTH < :M
     ORDER BY E.FSCLAD DESC, E.FTOVAR DESC, E.FMONTH DESC
      INTO :PREVID;
    INSERT INTO TOSTATOK_MONTH (FSCLAD, FTOVAR, FMONTH, FID)
    VALUES (:SKLAD, :TOVAR, :M, MAXVALUE(:ID, COALESCE(:PREVID, :ID)));
  END
END^

/*
 * Kept balances: the ledger row ID of the pair, dated DT, has been deleted.
 * Every kept row that pointed at it is worked out again from the pair's
 * ledger rows below it, through IDX_TOSTATOK_TOVAR_SKLAD_ID; a month left
 * without a row of the pair loses its closing, or when it was the latest
 * month, the month before it becomes the latest; a pair left without rows
 * loses its kept rows. Takes the pair's lock first (see TOSTATOK_BI).
 */
CREATE PROCEDURE SP_KEPT_REMOVE (
  SKLAD  INTEGER,
  TOVAR  INTEGER,
  ID     INTEGER,
  DT     DATE
)
AS
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE EM DATE;
  DECLARE VARIABLE CURID INTEGER;
  DECLARE VARIABLE LASTMONTH DATE;
  DECLARE VARIABLE NEWID INTEGER;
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
  -- ID was the highest key dated up to such a month's end, so the new one is
  -- below it.
  FOR SELECT E.FMONTH
        FROM TOSTATOK_MONTH E
       WHERE E.FSCLAD = :SKLAD AND E.FTOVAR = :TOVAR AND E.FMONTH >= :M AND E.FID = :ID
        INTO :EM
  DO
  BEGIN
    NEWID = NULL;
    SELECT FIRST 1 O.FID
      FROM TOSTATOK O
     WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD AND O.FID < :ID
       AND O.FDATE + 0 < DATEADD(1 MONTH TO :EM)
     ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
      INTO :NEWID;
    IF (NEWID IS NULL) THEN
      DELETE FROM TOSTATOK_MONTH WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR AND FMONTH = :EM;
    ELSE
      UPDATE TOSTATOK_MONTH SET FID = :NEWID WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR AND FMONTH = :EM;
  END
  -- "+ 0": the pair's rows through its index, not a warehouse's month by date.
  IF (NOT EXISTS (SELECT 1
                    FROM TOSTATOK O
                   WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD
                     AND O.FDATE + 0 >= :M AND O.FDATE + 0 < DATEADD(1 MONTH TO :M))) THEN
  BEGIN
    IF (M < LASTMONTH) THEN
      DELETE FROM TOSTATOK_MONTH WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR AND FMONTH = :M;
    ELSE
    BEGIN
      -- The latest month is empty: the last month before it with rows is the
      -- latest now, and its closing is the newest row again.
      EM = NULL;
      SELECT FIRST 1 E.FMONTH
        FROM TOSTATOK_MONTH E
       WHERE E.FSCLAD = :SKLAD AND E.FTOVAR = :TOVAR AND E.FMONTH < :M
       ORDER BY E.FSCLAD DESC, E.FTOVAR DESC, E.FMONTH DESC
        INTO :EM;
      IF (EM IS NOT NULL) THEN
        DELETE FROM TOSTATOK_MONTH WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR AND FMONTH = :EM;
      UPDATE TOSTATOK_LAST SET FMONTH = :EM WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR;
    END
  END
END^

/*
 * The key of the pair's row with the highest FID among its rows dated on or
 * before DT; NULL when it has none. The kept newest row when that is dated
 * up to DT; otherwise the closing of the last month up to DT's month (the
 * newest row itself from the pair's latest month on), and when that month is
 * DT's own, a walk down the pair's rows from there to the first one dated up
 * to DT. SP_GETOSTATOK_A and _O hold the same steps inline.
 */
CREATE PROCEDURE SP_OSTATOK_ID (
  SKLAD  INTEGER,
  TOVAR  INTEGER,
  DT     DATE
)
RETURNS (
  FID  INTEGER
)
AS
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE EM DATE;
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
  EM = M;
  IF (M < LASTMONTH) THEN
  BEGIN
    EM = NULL;
    FROMID = NULL;
    SELECT FIRST 1 E.FMONTH, E.FID
      FROM TOSTATOK_MONTH E
     WHERE E.FSCLAD = :SKLAD AND E.FTOVAR = :TOVAR AND E.FMONTH <= :M
     ORDER BY E.FSCLAD DESC, E.FTOVAR DESC, E.FMONTH DESC
      INTO :EM, :FROMID;
  END
  IF (EM < M) THEN
    FID = FROMID;  -- no row dated in DT's month
  ELSE IF (FROMID IS NOT NULL) THEN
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
                                  IIF(OLDDATE IS NULL, NULL, OLDID));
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
-- is the pair's newest row.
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
  ELSE IF (EXISTS (SELECT 1 FROM TOSTATOK_LAST K
                    WHERE K.FSCLAD = NEW.FSCLAD AND K.FTOVAR = NEW.FTOVAR AND K.FID = NEW.FID)) THEN
    EXECUTE PROCEDURE SP_KEPT_LAST(NEW.FSCLAD, NEW.FTOVAR);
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
 * whose newest row is dated after DT asks its month closings and, for DT's
 * own month, walks down its ledger rows from the closing.
 * FDESCR and FSHKOD2 go out as VARCHAR holding the catalogue's padded text
 * (equal once trimmed, as every reader takes them): a UTF8 CHAR output is
 * measured character by character at every move, about a fifth of the
 * procedure's time per row.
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
  FDESCR   VARCHAR(420),
  FGROUP   INTEGER,
  FSHKOD2  VARCHAR(180),
  FKOD     CHAR(6)
)
AS
  DECLARE VARIABLE GOODS INTEGER;
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE EM DATE;
  DECLARE VARIABLE FROMID INTEGER;
  DECLARE VARIABLE LASTMONTH DATE;
BEGIN
  IF (DT IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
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
      EM = M;
      IF (M < LASTMONTH) THEN
      BEGIN
        EM = NULL;
        FROMID = NULL;
        SELECT FIRST 1 E.FMONTH, E.FID
          FROM TOSTATOK_MONTH E
         WHERE E.FSCLAD = :SKLAD AND E.FTOVAR = :GOODS AND E.FMONTH <= :M
         ORDER BY E.FSCLAD DESC, E.FTOVAR DESC, E.FMONTH DESC
          INTO :EM, :FROMID;
      END
      FID = NULL;
      IF (EM < M) THEN
        SELECT O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP,
               O.FCENAZ, O.FCENAR,
               COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0),
               COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
               O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO
          FROM TOSTATOK O
         WHERE O.FID = :FROMID
          INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
               :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
               :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO;
      ELSE IF (FROMID IS NOT NULL) THEN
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
  FKOD     CHAR(6)
)
AS
  DECLARE VARIABLE SKLAD INTEGER;
  DECLARE VARIABLE GOODS INTEGER;
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE EM DATE;
  DECLARE VARIABLE FROMID INTEGER;
  DECLARE VARIABLE LASTMONTH DATE;
BEGIN
  IF (DT IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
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
      EM = M;
      IF (M < LASTMONTH) THEN
      BEGIN
        EM = NULL;
        FROMID = NULL;
        SELECT FIRST 1 E.FMONTH, E.FID
          FROM TOSTATOK_MONTH E
         WHERE E.FSCLAD = :SKLAD AND E.FTOVAR = :GOODS AND E.FMONTH <= :M
         ORDER BY E.FSCLAD DESC, E.FTOVAR DESC, E.FMONTH DESC
          INTO :EM, :FROMID;
      END
      FID = NULL;
      IF (EM < M) THEN
        SELECT O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP,
               O.FCENAZ, O.FCENAR,
               COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0),
               COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
               O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO
          FROM TOSTATOK O
         WHERE O.FID = :FROMID
          INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
               :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
               :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO;
      ELSE IF (FROMID IS NOT NULL) THEN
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

SET TERM ; ^

/* ===================================================================
 * What the rules keep, made from the rows the database holds
 * =================================================================== */

SET TERM ^ ;

-- A generator made by step 1 (or never used) stands at zero beside rows keyed
-- without it: it starts above its table's highest key. Sale line keys start
-- above 100: every log-in deletes TDDRASCHOD rows with FID<101.
EXECUTE BLOCK AS
  DECLARE GEN VARCHAR(63);
  DECLARE TAB VARCHAR(63);
  DECLARE VAL BIGINT;
  DECLARE HIGHEST BIGINT;
BEGIN
  FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS
       WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$GENERATOR_NAME STARTING WITH 'GEN_T'
        INTO :GEN
  DO
  BEGIN
    TAB = SUBSTRING(GEN FROM 5);
    IF (TAB LIKE '%\_ID' ESCAPE '\') THEN
      TAB = SUBSTRING(TAB FROM 1 FOR CHAR_LENGTH(TAB) - 3);
    IF (EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                 WHERE RDB$RELATION_NAME = :TAB AND RDB$FIELD_NAME = 'FID')) THEN
    BEGIN
      EXECUTE STATEMENT 'SELECT GEN_ID(' || GEN || ', 0) FROM RDB$DATABASE' INTO :VAL;
      EXECUTE STATEMENT 'SELECT COALESCE(MAX(FID), 0) FROM ' || TAB INTO :HIGHEST;
      IF (GEN = 'GEN_TDDRASCHOD_ID') THEN
        HIGHEST = MAXVALUE(HIGHEST, 100);
      IF ((VAL = 0 AND HIGHEST > 0) OR (GEN = 'GEN_TDDRASCHOD_ID' AND VAL < 100)) THEN
        EXECUTE STATEMENT 'SET GENERATOR ' || GEN || ' TO ' || HIGHEST;
    END
  END
END^

SET TERM ; ^

-- The kept balances rebuilt from the ledger, as stock::rebuildKeptBalances
-- does: the newest row of each warehouse and goods pair with the goods'
-- catalogue columns, then the month closings in one pass over the grouped rows.
DELETE FROM TOSTATOK_MONTH;
DELETE FROM TOSTATOK_LAST;
INSERT INTO TOSTATOK_LAST (FSCLAD, FTOVAR, FID, FNUMDOC, FDATE, FTIME, FKOL, FUP, FCENAZ, FCENAR, FSUMZS,
       FSUMRS, FNS, FPFIRM, FKODOB, FITOGO, FCODEDOC, FMONTH, FDESCR, FGROUP, FSHKOD2, FKOD)
SELECT O.FSCLAD, O.FTOVAR, O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FKOL, O.FUP, O.FCENAZ, O.FCENAR, O.FSUMZS,
       O.FSUMRS, O.FNS, O.FPFIRM, O.FKODOB, O.FITOGO, O.FCODEDOC,
       DATEADD(1 - EXTRACT(DAY FROM G.LASTDATE) DAY TO G.LASTDATE), N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD
  FROM (SELECT MAX(FID) AS LASTID, MAX(FDATE) AS LASTDATE FROM TOSTATOK
         WHERE FSCLAD IS NOT NULL AND FTOVAR IS NOT NULL GROUP BY FSCLAD, FTOVAR) G
  JOIN TOSTATOK O ON O.FID = G.LASTID
  LEFT JOIN TNOMENKL N ON N.FID = O.FTOVAR;

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE S INTEGER;
  DECLARE T INTEGER;
  DECLARE M DATE;
  DECLARE ID INTEGER;
  DECLARE PS INTEGER;
  DECLARE PT INTEGER;
  DECLARE PM DATE;
  DECLARE RUNMAX INTEGER;
BEGIN
  FOR SELECT FSCLAD, FTOVAR, DATEADD(1 - EXTRACT(DAY FROM FDATE) DAY TO FDATE), MAX(FID) FROM TOSTATOK
       WHERE FSCLAD IS NOT NULL AND FTOVAR IS NOT NULL AND FDATE IS NOT NULL
       GROUP BY 1, 2, 3 ORDER BY 1, 2, 3
        INTO :S, :T, :M, :ID
  DO
  BEGIN
    IF (S IS DISTINCT FROM PS OR T IS DISTINCT FROM PT) THEN
      RUNMAX = ID;
    ELSE
    BEGIN
      INSERT INTO TOSTATOK_MONTH (FSCLAD, FTOVAR, FMONTH, FID) VALUES (:S, :T, :PM, :RUNMAX);
      RUNMAX = MAXVALUE(RUNMAX, ID);
    END
    PS = S;
    PT = T;
    PM = M;
  END
END^

SET TERM ; ^

-- The cash writers' lock row.
INSERT INTO TKASSA_LOCK (FID, FCOUNT)
SELECT 1, 0 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM TKASSA_LOCK WHERE FID = 1);
