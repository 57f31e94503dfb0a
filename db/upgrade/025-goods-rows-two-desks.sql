/*
 * Upgrade step 25: the goods' rows kept over the warehouses (stock and year
 * totals) written by two desks at once. A desk whose first row of a goods
 * item (or of its year) waited for another desk's adds to the row the other
 * committed instead of failing on it.
 */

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
ALTER PROCEDURE SP_KEPT_GOODS (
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
 * Year totals: a ledger row of goods TOVAR dated DT counted in (N 1) or
 * taken out (N -1) of its year's row, its values signed alike; a month's
 * columns hold the year's sums from January up to it, so the row's months
 * from the row's own on take them. A year's row comes with its first
 * counted row and goes with its last one, as a rebuild writes them.
 * Two desks may bring a goods item's first row of a year at once: the one
 * whose insert waited for the other's finds the row there once the other
 * has committed, and adds to it.
 */
ALTER PROCEDURE SP_YEAR_ADD (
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

SET TERM ; ^
