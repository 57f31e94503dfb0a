/*
 * Upgrade step 15: each goods item's stock over every warehouse kept beside
 * its kept balances, so that a list sorted by the goods' stock walks an
 * index of the totals rather than summing every goods item's warehouses and
 * sorting. The totals are filled from the kept rows (each goods item's rows
 * summed in their index's order, the order its look-up reads them in); from
 * here the kept rows' trigger keeps them.
 */

SET TERM ^ ;

/*
 * Kept balances: the goods item's row of TOSTATOK_GOODS as its kept rows
 * give it now: their balances summed (over the goods' kept rows as they
 * are read by IDX_TOSTATOK_LAST_TOVAR, the order the lists sum them in) and
 * their latest date, an undated row counting as the farthest; none without
 * kept rows.
 */
CREATE PROCEDURE SP_KEPT_GOODS (
  TOVAR  INTEGER
)
AS
  DECLARE VARIABLE N INTEGER;
  DECLARE VARIABLE S DOUBLE PRECISION;
  DECLARE VARIABLE A DATE;
BEGIN
  SELECT COUNT(*), SUM(K.FITOGO), MAX(COALESCE(K.FDATE, DATE '9999-12-31'))
    FROM TOSTATOK_LAST K
   WHERE K.FTOVAR = :TOVAR
    INTO :N, :S, :A;
  IF (N = 0) THEN
    DELETE FROM TOSTATOK_GOODS WHERE STOCK_TOVAR = :TOVAR;
  ELSE
    UPDATE OR INSERT INTO TOSTATOK_GOODS (STOCK_TOVAR, STOCK_SUM, STOCK_AHEAD)
    VALUES (:TOVAR, :S, :A) MATCHING (STOCK_TOVAR);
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

SET TERM ; ^

DELETE FROM TOSTATOK_GOODS;

INSERT INTO TOSTATOK_GOODS (STOCK_TOVAR, STOCK_SUM, STOCK_AHEAD)
SELECT K.FTOVAR, SUM(K.FITOGO), MAX(COALESCE(K.FDATE, DATE '9999-12-31'))
  FROM TOSTATOK_LAST K
 GROUP BY K.FTOVAR
  PLAN (K ORDER IDX_TOSTATOK_LAST_TOVAR);

-- The walks of the totals' order need their indexes' statistics: left at
-- those of the empty table, the optimiser reads a run of equal totals by the
-- key's index and sorts it.
SET STATISTICS INDEX PK_TOSTATOK_GOODS;
SET STATISTICS INDEX IDX_TOSTATOK_GOODS_SUM;
SET STATISTICS INDEX IDX_TOSTATOK_GOODS_SUM_DESC;
SET STATISTICS INDEX IDX_TOSTATOK_GOODS_AHEAD;
