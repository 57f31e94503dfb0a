/*
 * Upgrade step 3: goods keys of any length. Every column that holds a goods
 * key as text took six characters, so goods keyed 1000000 and above could not
 * be sold or received; they take twenty now, room for any key the goods
 * generator gives. The stock procedures that give the goods' code follow.
 * Comparisons and orders of these columns keep their results: CHAR values
 * compare and sort without their trailing blanks.
 */

ALTER TABLE TNOMENKL ALTER FKOD TYPE CHAR(20);
ALTER TABLE TSHKOD ALTER FKOD TYPE CHAR(20);
ALTER TABLE TDDPRICHOD ALTER FKOD TYPE CHAR(20);
ALTER TABLE TDDRASCHOD ALTER FKOD TYPE CHAR(20);
ALTER TABLE TOSTATOK_LAST ALTER FKOD TYPE CHAR(20);

SET TERM ^ ;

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
  FKOD     CHAR(20)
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
  FKOD     CHAR(20)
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

SET TERM ; ^
