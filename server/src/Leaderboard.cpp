/*
 * Keeps players, nonces, runs and best scores in PostgreSQL and reads the ranked boards from them.
 * Each method leases its own connection, so the methods hold no state between calls and leave
 * races between requests to the database's unique keys. Recording a run also updates the player's
 * best score on that level, and the board queries read only those best rows. The queries must
 * agree on one order, or a rank from one would not fit the lines from another.
 */
#include "Leaderboard.h"

namespace orbitune::server {

namespace {

// The player id breaks the last tie, which makes the order total and ranks repeatable. RankOf
// spells the same order out as a comparison, so the two must change together.
const char* const kBoardOrder = "score DESC, achieved_at, player_id";

BoardEntry EntryAt(const SqlRows& rows, int row) {
    // Columns: rank, player_id, score, achieved_at.
    return BoardEntry{rows.Number(row, 0), rows.Text(row, 1), static_cast<int>(rows.Number(row, 2)),
                      rows.Text(row, 3)};
}

std::vector<BoardEntry> Entries(const SqlRows& rows) {
    std::vector<BoardEntry> entries;
    for (int row = 0; row < rows.Count(); ++row) {
        entries.push_back(EntryAt(rows, row));
    }
    return entries;
}

// The column name is pasted into the SQL, so pass literals only. The quoted T and Z are copied as
// they stand, giving for example 2024-05-01T12:00:00Z.
std::string Iso(const char* column) {
    return std::string("to_char(") + column +
           " AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')";
}

}  // namespace

bool Leaderboard::RegisterPlayer(const std::string& player, const std::string& publicKey) {
    {
        // This scope returns the lease before PublicKeyOf takes its own; holding both would make a
        // pool of one connection wait for itself.
        auto db = _pool.Acquire();
        db->Exec("INSERT INTO players (id, public_key) VALUES ($1, $2) ON CONFLICT (id) DO NOTHING",
                 {player, SqlParam::Bytes(publicKey)});
    }
    // Reads back whichever key is stored, so when two first submissions race, the one whose key
    // was not kept gets false.
    std::optional<std::string> registered = PublicKeyOf(player);
    return registered && *registered == publicKey;
}

std::optional<std::string> Leaderboard::PublicKeyOf(const std::string& player) {
    auto db = _pool.Acquire();
    SqlRows rows =
        db->Exec("SELECT encode(public_key, 'hex') FROM players WHERE id = $1", {player});
    if (rows.Count() == 0) {
        return std::nullopt;
    }
    const std::string hex = rows.Text(0, 0);
    std::string bytes;
    // Results arrive as text, so the key travels as hex, two digits to a byte: "0aff" becomes the
    // bytes 0x0a and 0xff.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

bool Leaderboard::UseNonce(const std::string& player, const std::string& nonce, int keepSeconds) {
    auto db = _pool.Acquire();
    db->Exec("DELETE FROM used_nonces WHERE seen_at < now() - make_interval(secs => $1)",
             {keepSeconds});
    // The insert is itself the test: of two identical requests arriving together, one changes a
    // row and the other changes none. A separate lookup beforehand would let both through.
    SqlRows inserted = db->Exec(
        "INSERT INTO used_nonces (player_id, nonce) VALUES ($1, $2) ON CONFLICT DO NOTHING",
        {player, nonce});
    return inserted.Affected() == 1;
}

bool Leaderboard::Record(const VerifiedRun& run) {
    auto db = _pool.Acquire();
    // Declared after the lease so that it is destroyed first, while the connection is still held.
    // The run and the best score are stored together or not at all.
    Transaction transaction(*db);
    SqlRows kept = db->Exec(
        "INSERT INTO runs (player_id, level, level_hash, game_version, outcome, score, frames, "
        "played_at, replay, replay_digest) VALUES ($1, $2, $3, $4, $5, $6, $7, to_timestamp($8), "
        "$9::bytea, md5($9::bytea)) ON CONFLICT (player_id, replay_digest) DO NOTHING RETURNING id",
        {run.player, run.level, run.levelHash, run.gameVersion, run.outcome, run.score, run.frames,
         run.playedAt, SqlParam::Bytes(run.replay)});
    // On a conflict RETURNING yields no row. Leaving here rolls back, and the best score stays
    // untouched.
    if (kept.Count() == 0) {
        return false;  // kept already, and counted then
    }
    // The strict < keeps the earlier achieved_at on an equal score: with a best of 900, another
    // 900 changes nothing and 950 replaces it.
    db->Exec(
        "INSERT INTO best_scores (level, player_id, score, run_id, achieved_at) "
        "VALUES ($1, $2, $3, $4, now()) ON CONFLICT (level, player_id) DO UPDATE "
        "SET score = EXCLUDED.score, run_id = EXCLUDED.run_id, achieved_at = "
        "EXCLUDED.achieved_at WHERE best_scores.score < EXCLUDED.score",
        {run.level, run.player, run.score, kept.Text(0, 0)});
    transaction.Commit();
    return true;
}

std::vector<BoardEntry> Leaderboard::Top(const std::string& level, int count) {
    auto db = _pool.Acquire();
    return Entries(db->Exec(std::string("SELECT row_number() OVER (ORDER BY ") + kBoardOrder +
                                "), player_id, score, " + Iso("achieved_at") +
                                " FROM best_scores WHERE level = $1 ORDER BY " + kBoardOrder +
                                " LIMIT $2",
                            {level, count}));
}

std::optional<BoardEntry> Leaderboard::RankOf(const std::string& level, const std::string& player) {
    auto db = _pool.Acquire();
    // Those ahead: a higher score, or the same one reached earlier.
    SqlRows rows = db->Exec(
        "SELECT 1 + (SELECT count(*) FROM best_scores o WHERE o.level = b.level AND "
        "(o.score > b.score OR (o.score = b.score AND (o.achieved_at, o.player_id) < "
        "(b.achieved_at, b.player_id)))), b.player_id, b.score, " +
            Iso("b.achieved_at") + " FROM best_scores b WHERE b.level = $1 AND b.player_id = $2",
        {level, player});
    if (rows.Count() == 0) {
        return std::nullopt;
    }
    return EntryAt(rows, 0);
}

std::vector<BoardEntry> Leaderboard::Around(const std::string& level, long long rank, int around) {
    // The window is cut at the top of the board: rank 10 with 5 around starts at 5 and takes 11
    // lines, while rank 2 starts at 1 and takes 7. The row numbers are computed before OFFSET
    // applies, so they stay ranks on the whole board.
    const long long first = std::max(1LL, rank - around);
    auto db = _pool.Acquire();
    return Entries(db->Exec(std::string("SELECT row_number() OVER (ORDER BY ") + kBoardOrder +
                                "), player_id, score, " + Iso("achieved_at") +
                                " FROM best_scores WHERE level = $1 " + "ORDER BY " + kBoardOrder +
                                " OFFSET $2::bigint - 1 LIMIT $3",
                            {level, first, static_cast<long long>(rank + around - first + 1)}));
}

long long Leaderboard::PlayersOn(const std::string& level) {
    auto db = _pool.Acquire();
    return db->Exec("SELECT count(*) FROM best_scores WHERE level = $1", {level}).Number(0, 0);
}

std::vector<std::pair<std::string, BoardEntry>> Leaderboard::BestOfEverySong() {
    auto db = _pool.Acquire();
    // DISTINCT ON keeps the first row of each level, so level must lead the ORDER BY and the board
    // order after it picks the winner. That is why the rank below is simply 1.
    SqlRows rows =
        db->Exec("SELECT DISTINCT ON (level) level, player_id, score, " + Iso("achieved_at") +
                 " FROM best_scores ORDER BY level, " + kBoardOrder);
    std::vector<std::pair<std::string, BoardEntry>> best;
    for (int row = 0; row < rows.Count(); ++row) {
        best.emplace_back(rows.Text(row, 0),
                          BoardEntry{1, rows.Text(row, 1), static_cast<int>(rows.Number(row, 2)),
                                     rows.Text(row, 3)});
    }
    return best;
}

}  // namespace orbitune::server
