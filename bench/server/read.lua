-- wrk: leaderboard reads, as the game's leaderboard view makes them.
wrk.method = "GET"
wrk.path = "/getscore.php"
