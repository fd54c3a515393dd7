-- wrk: uploads of new players p<thread>-<n>, each with the run's record in RECORD as
-- its body at the score SCORE (verified), or with no body when RECORD is unset.
local path = os.getenv("RECORD")
local score = os.getenv("SCORE") or "1"
local body = ""
if path and path ~= "" then
  local f = assert(io.open(path, "rb"))
  body = f:read("*a")
  f:close()
end
local counter = 0
function setup(thread)
  counter = counter + 1
  thread:set("id", counter)
end
local n = 0
function request()
  n = n + 1
  local player = "p" .. id .. "-" .. n
  return "POST /sendscore.php?player=" .. player .. "&score=" .. score .. "&email=" .. player ..
    "%40bench.example HTTP/1.1\r\nHost: bench\r\nContent-Type: application/octet-stream\r\nContent-Length: " ..
    #body .. "\r\n\r\n" .. body
end
