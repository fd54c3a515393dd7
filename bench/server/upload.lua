-- wrk: score uploads by the players already stored (p0 .. p<players-1>).
local players = tonumber(os.getenv("PLAYERS") or "100000")
local counter = 0
function setup(thread)
  counter = counter + 1
  thread:set("seed", counter)
end
function init(args)
  math.randomseed(seed * 7919)
end
function request()
  local id = math.random(0, players - 1)
  local score = math.random(0, 99999) .. "." .. math.random(10, 99)
  return "POST /sendscore.php?player=p" .. id .. "&score=" .. score .. "&email=p" .. id ..
    "%40bench.example HTTP/1.1\r\nHost: bench\r\nContent-Length: 0\r\n\r\n"
end
