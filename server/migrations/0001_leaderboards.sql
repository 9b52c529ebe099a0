-- Players are anonymous: an installation's Ed25519 public key, and the id derived from it.
CREATE TABLE players (
    id          text PRIMARY KEY CHECK (id ~ '^[0-9a-f]{32}$'),
    public_key  bytea NOT NULL UNIQUE CHECK (length(public_key) = 32),
    created_at  timestamptz NOT NULL DEFAULT now()
);

-- Every run that was played again here and gave what it claimed, with its replay.
CREATE TABLE runs (
    id            bigserial PRIMARY KEY,
    player_id     text NOT NULL REFERENCES players (id),
    level         text NOT NULL,
    level_hash    text NOT NULL,
    game_version  text NOT NULL,
    outcome       text NOT NULL CHECK (outcome IN ('finished', 'gameover')),
    score         integer NOT NULL CHECK (score >= 0),
    frames        bigint NOT NULL CHECK (frames > 0),
    played_at     timestamptz NOT NULL,
    submitted_at  timestamptz NOT NULL DEFAULT now(),
    replay        bytea NOT NULL
);
CREATE INDEX runs_by_player ON runs (player_id, level);

-- One row per player and song: the best verified run, which the boards rank.
CREATE TABLE best_scores (
    level        text NOT NULL,
    player_id    text NOT NULL REFERENCES players (id),
    score        integer NOT NULL,
    run_id       bigint NOT NULL REFERENCES runs (id),
    achieved_at  timestamptz NOT NULL,
    PRIMARY KEY (level, player_id)
);
-- The board's order: higher score first, then whoever got there first.
CREATE INDEX best_scores_board ON best_scores (level, score DESC, achieved_at, player_id);

-- Signed requests already seen; a request's timestamp must be recent, so older rows go.
CREATE TABLE used_nonces (
    player_id  text NOT NULL,
    nonce      text NOT NULL,
    seen_at    timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (player_id, nonce)
);
CREATE INDEX used_nonces_by_age ON used_nonces (seen_at);
