-- A run sent twice (the game resends what it never heard answered) is kept once.
ALTER TABLE runs ADD COLUMN replay_digest text;
UPDATE runs SET replay_digest = md5(replay);
ALTER TABLE runs ALTER COLUMN replay_digest SET NOT NULL;
CREATE UNIQUE INDEX runs_once ON runs (player_id, replay_digest);
