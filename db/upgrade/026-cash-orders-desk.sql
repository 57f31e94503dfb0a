/*
 * Upgrade step 26: each cash order keeps the desk that wrote it, so that on
 * a server a desk's X and Z reports count and close its own till's orders.
 * Rows written before the step keep no desk: every desk counts them until
 * the first Z report closes them, as all desks did before.
 */

ALTER TABLE TKASSAP ADD FDESK VARCHAR(100);
ALTER TABLE TKASSAR ADD FDESK VARCHAR(100);
