// One frame (the play step and the stage's drawing) of a busy stage, per
// back end: the demo project's first stage with 500 computer characters that
// walk and jump by a flow (awake everywhere), 200 shots flying across the
// view and 4 effects playing, both kept topped up; next to it a 640x480x4
// memcpy as the machine's yardstick. Goal: a frame at most 20 memcpys.
//
// Release, taskset -c 9 on a shared, busy machine (CPU times, the memcpy
// 30-46 us in the same runs; some 220 of the 500 characters in view):
// Direct3D 5.7-10 ms a frame, DirectDraw 5.4-11 ms, the step alone nearly
// as much: 150-250 memcpys, far from the goal; the drawing is a small part.
// Before the block-character contacts kept their own list (every character
// looked at every character every sub-step) the step alone took 17.2 ms.
// Of the step, the shots against the characters (each of the 200 against
// each of the 500, every sub-step that hits are tested) take 25-40%; the
// rest is spread over the characters' flows, moves and map probes.
// Since the hit passes look up a grid of the boxes instead (same runs one
// after the other, the memcpy 33-37 us): the step alone 3.8-4.8 ms, 115-140
// memcpys, against 6.8-8.7 ms before (190-240); Direct3D 4.7-4.8 ms a frame
// against 7.3-7.7 ms. The shot and body passes are now some 10% of the step,
// mostly walking the group lists and building the grids;
// BM_BusyStepOnlyWholeWalk is the step with them walking every pair.
// The map probes then read each cell's hit from a compact copy the map keeps
// (a few bytes a cell, not the whole 184-byte block), look the field up once
// per probe, and the block characters' pass skips a list that holds none.
// Lowest of many runs, core 7, the memcpy 31-34 us, the grid on both sides:
// the step alone 2.8 ms before, 2.1-2.6 ms after (65-80 memcpys); a drawn
// frame 3.1-3.3 ms either way (single runs vary by up to 2x here, more than
// the change). Counted under a cache simulator (the same first frames, so
// deterministic; before the grid), the characters' passes ran 14% fewer
// instructions, 23.1 to 19.8 million, with 5% fewer first-level data misses.
// What is left is mostly waiting on memory: every pass touches each of the
// ~475 characters (1.9 KB each, scattered), their flows and commands
// (TriggerFlows, cFlowInstance::Step, CmdJump, the appearance conditions)
// and the map rows they stand in. Of a drawn frame the drawing is some 10%:
// the back buffer's fill and the blended rows.
//
// flowstep: every start of a command built a trace line (a formatted text
// and a string) for the host, which the player's own host and this bench's
// throw away; a host now says whether it keeps a trace. A trigger skips an
// owner whose flows wait for none of its kind (a bit a kind, taken anew by
// every writer of the list), a flow keeps its trigger beside the pointer to
// its definition, flows and commands keep the fields the passes read every
// tick together at their start, and an empty appearance list is not read
// past its size. Counted over the same 10 frames: the step 26.7 to 24.4
// million instructions (8% fewer; a character's flow turn 4.73 to 2.62
// million), and under a cache simulator the first-level data misses of
// TriggerFlows, cFlowInstance::Step, RunFlowPass, StartFlowAnimes, CmdJump
// and cChara::RunFlows 69 to 53 thousand (24% fewer). Timed on core 7
// alternating with the build before, 40 runs each: the step alone 1.94 ms
// lowest / 2.92 ms median before, 2.05 / 2.93 ms after, the memcpy 29.1 /
// 32.6 us and 29.2 / 31.7 us: single runs here vary far more than the
// change. A prefetch of the next characters in the characters' pass showed
// no gain above that noise and was left out. In a whole-process profile
// soft::Bitmap::ArgbAt and most of memmove/memset belong to the set-up each
// run repeats (the pictures loaded into textures), not to the step;
// __dynamic_cast comes from the body hits' block-character test.
//
// shotdraw: the shot passes' grids and group copies are leased, so they keep
// their vectors from one sub-step to the next; a grid is filled in place,
// orders each box's edges once, finds every box's cells in a loop without
// branches and answers a rectangle clear of everything at once; the shot
// walks ask for the shots a few ahead. Of the drawing, a copy of a rectangle
// asks for its rows two ahead (they lie a pitch apart) and keys 32-bit rows
// eight pixels at a time with AVX2. Lowest of 15-25 runs, core 9,
// alternating with the build of 22b142a, the memcpy 28-32 us: the step
// alone 1.89-2.37 ms against 1.91-2.83 ms; Direct3D 2.03-2.15 ms a frame
// against 2.17-2.43 ms, DirectDraw 2.23-2.76 ms against 2.13-3.04 ms (the
// machine's load moved these by up to 40% between runs a minute apart, more
// than the change; the perf shares are steadier). Profiled one after the
// other, the shot and body passes (CheckShotHits, the grid, StepShots,
// cShot::Update, CheckBodyHits) went from 16.8% to 13.6% of the step's
// samples, SideHit, untouched, 8.2% and 8.4%; most of what is left waits on
// memory: the group lists' nodes and the characters' boxes. Of a DirectDraw
// frame the keyed copies went from 9.0% to 7.0% of the samples, their loop
// no longer stalled on each row's first read. What is left of the drawing
// is the back buffer's fill (some 80 us either way, a write of 1.2 MB that
// the step has pushed out of the cache), the sprites' rows, and
// UpdateDrawRect for every character.
//
// collide: a character probes eight edges a sub-step (both sides twice, the
// top twice, the feet twice), two samples each, ten sub-steps a frame, and
// was bound by instructions, not misses (some 130-200 a probe under a cache
// simulator). Now a probe reads the cells' copy through a reader looked up
// once, keeps whether its winning cell was plain instead of asking again,
// truncates by the machine's conversion, and a character keeps its last
// answer of each edge with all it depended on (the map's change mark, drawn
// from one count for all maps, the edge's dots, sizes, side and row shift):
// four in five probes of the busy stage are answered so. The contacts with
// block characters are left out while there are none, and a move clamps
// once. Core 5, alternating with 22b142a's Release build, lowest of 5
// repetitions in each of 8 runs, the memcpy 29-37 us: the step alone 2.06-3.23
// ms before, 1.53-2.67 ms after, mostly 20-30% less run by run (at best some
// 66 memcpys to 48).
//
// flow2: the passes over the characters wait on fetching them, so each walk
// asks for what it reads a few characters ahead: the characters' pass the
// fields a turn reads and writes first three ahead, the flows two ahead,
// the current command one ahead; the activity walks the character's fields
// four ahead and its placement (whose conditions it reads) two ahead. Each
// character's upkeep of a sub-step (invincibility, contact flags, saved
// position) rides on the activity walk instead of a walk of its own; a
// computer character's jump no longer copies the jump settings it never
// reads (the command's parameters, the flow's last key); the flow owner
// keeps the fields every trigger and flow pass reads beside its list.
// Under a cache simulator over the same first frames (which counts the asks
// as reads): a character's turn 7.81 to 7.42 million instructions and 202
// to 134 thousand first-level read misses (TriggerFlows 58 to 28 thousand,
// cFlowInstance::Step 81 to 54, CmdJump 42 to 15); the whole step 1.7% more
// instructions (the asks) and 831 to 773 thousand read misses. Core 7,
// alternating with 2bb25b7's Release build, 8 runs of 5 repetitions each
// (medians), the memcpy 26-33 us in the same runs: the step alone 1150-1504
// us, median 1326 (46.0 memcpys) before; 1084-1245 us, median 1114 (40.3
// memcpys) after, lower in 7 of the 8 pairs. Neither asking only for the
// flows of the characters that take part (most pass over the others at
// once), nor a stage more (the command's definition), nor asking twice as
// far ahead in the activity walks did better: the turns still wait on the
// command and its definition when the characters passed over go by too fast
// for the asks to arrive, and the rest of a turn's misses are in the moves.
//
// hits2: counted per frame, 10 sub-steps each run one shot pass (one grid of
// the ~475 characters' boxes, ~200 lookups, ~370 pairs whose boxes meet, all
// of which fire the shot-hit trigger: the bench's shots carry no power) and
// one body pass (the hero's group of 2-3 against the crowd: no grid, the
// crowd's ~475 members each against 2-3); the shot clashes find one group
// only. No grid outlives its pass: between sub-steps everything moves, and
// the two passes look at different boxes. So the passes were made cheaper
// instead: a character says whether it is a block character (a virtual call,
// not a cast); the body pass reads a member past its box only when the box
// meets one (before, three more of its lines for every member); the block
// characters' list is looked at inline; a box over at most two cells each
// way is entered without loops, a cell's answers are kept by whether they
// meet instead of by a branch, a row's cells are walked as one run, and the
// pair tests go without branches between the edges. Under a branch simulator
// (the first frames) the grid's build went from 5.4 to 0.4 thousand missed
// branches. Core 9, perf, alternating with 2bb25b7's build, 3-5 runs each:
// the passes (CheckShotHits, the grid, CheckBodyHits, StepShots, the cast
// and BlockCharas) 16.8-17.7% of the run's samples before, 15.6-17.0%
// after. Timed in the same sessions (the machine loaded, the memcpy 43-46
// us): the step alone 2.97-3.01 ms before, 3.01-3.07 ms after; Direct3D
// 3.03-3.10 ms against 2.93-3.23 ms; DirectDraw 3.42-3.59 ms against
// 3.38-3.70 ms: the change is far below the machine's noise. Tried and left
// out, no gain above that noise: 32-dot cells (fewer tests, more entries),
// looking up the next shot's characters and asking for them a shot ahead,
// the body pass asking for boxes 16 members ahead, and the grid taking the
// boxes read while the group list is copied. What is left waits on memory:
// the group lists' nodes, and four or five lines of every character a shot
// meets (its box, flags, invincibility and the flows' trigger bits).
//
// move2: counted over the bench's frames, a character probes eight edges a
// sub-step and the memo answered 82% of them: a walker's every dot of a
// move missed all four. A memo now holds for any first sample that keeps
// every sample in its cell (the samples' offsets from it and from the
// centre stay the same), 99% answered; only its test is inlined into the
// probes, the fresh probe kept out of line, as is the truncation's rare
// case. A computer character's moves run the clamp and the box placement
// inline (its hooks final), and the draw rectangle, the view test, the
// contact flags' clear and the saved position are inline where every
// sub-step asks them. Under a cache simulator (the flows' own count, not
// changed, as the yardstick of the frames run) the step ran some 12% fewer
// instructions, the moves and probes some 21% fewer. Core 5, alternating
// with 2bb25b7's Release build, median of 5 repetitions, 3 runs each (base /
// move2, the memcpy of each run): the step alone 1257 / 1141 us (26.6 /
// 29.6 us), 1999 / 1143 (27.5 / 26.1), 1275 / 1139 (29.8 / 28.4), 43-73
// memcpys before, 39-44 after; Direct3D 1513 / 1296, 1376 / 1190, 1332 /
// 1242 us a frame; DirectDraw 1528 / 1284, 1965 / 1505, 1338 / 1377 us.
// What is left of the moves is mostly the first touch of each character's
// lines in the sub-step.
//
// draw2: BM_BusyDrawOnly* time each stepped frame's drawing alone (the step
// run with the clock stopped, so the drawing meets the caches the step
// leaves). Under Direct3D the bench had not linked the mirrored and derived
// pictures to their sources as the player does at start-up: the characters
// and blocks drew nothing, and the Direct3D frame measured less than the
// player's. Linked, the characters' quads were most of the drawing: every one
// mirrored (the crowd faces left), drawn texel by texel. Now a mirrored row
// reverses its texels a vector at a time, a quad's blended rows of texels
// apart from the target go through one routine with every row's blend inline
// (a short row's call and tests cost as much as the row), and rows ahead are
// asked for over their whole texel span. Under DirectDraw a keyed 32-bit
// rectangle walks its rows in one routine likewise. A layered stage's
// characters and shots are sorted into their layers by one walk of each list
// a frame, instead of eight walks of every scattered object. Core 11, 3 runs
// alternating with the bench's fix alone (the memcpy 28-34 us), medians of 5:
// the drawing alone 569-669 us before, 290-352 us after under Direct3D (some
// 10 memcpys), 234-336 us against 194-236 us under DirectDraw (7); frames
// vary by more than the drawing between runs. What is left is mostly waiting
// on memory: the back buffer's fill (1.2 MB, some 50 us), and the sprites'
// texel and target rows, the texture and the back buffer together larger
// than the core's second-level cache; the fill is not skipped here, the
// stage's backgrounds not covering the screen.
//
// draw3: profiled (perf, DrawOnly, Release) the drawing was, of its own
// samples, the sprites' rows some 30-45% (Direct3D's blended rows, the
// DirectDraw keyed rows), the back buffer's one fill 12-18% (once a frame:
// the stage's colour background, not a clear and a fill), shots and
// characters each set up the whole Direct3D device for their one quad (some
// 27% of that back end's drawing), and the walks over every character
// (layer sets, draw rectangles, the animations out of view, which play
// reads) 5-6%. Now a layer's characters and shots go into one ordered batch
// of copies (a character effect draws before and reopens it; a copy drawn
// pixel by pixel draws what is queued first), a run's quad that cannot go
// by rows keeps the plan it was tested with, a mirrored one-texel-a-pixel
// axis counts its texels down instead of stepping a division, and a keyed
// 32-bit DirectDraw rectangle sets its key up once and ends each row with
// one vector over the row's end instead of a scalar tail. Counted under
// callgrind over the bench's first drawn frame: Direct3D 3.15 to 2.78
// million instructions, DirectDraw 3.14 to 2.65 (its keyed rows 1.25 to
// 0.75). Core 9, alternating with efd4ff7's build, medians of 5 in 4 runs
// each (the machine loaded; the memcpy 27-33 us either side): Direct3D
// 318-436 us before, 264-408 after; DirectDraw 195-284 before, 173-233
// after (best runs some 9.5 and 6.2 memcpys). The frame hashes of a 600-
// frame demo run under Direct3D are the same as before. Left: the fill and
// the sprites' rows wait on memory (the back buffer and the textures are
// larger than the core's second-level cache).
//
// chara3: a sub-step walks every character four times (appearance,
// activation with the upkeep, lifetimes, the characters' pass) and the fields
// the walks read lay scattered over a character's 32 lines, between large
// cold members (the definition copy, the drop item, gauges, the target
// lists). Now a play object keeps what the activity walks read at its start
// (life, appearance, draw rectangle, box), then what the moves read; a
// character's base keeps the flags of the walks and the pass, the contact
// state, its saved box, the external speeds, the boxes and the probes'
// memos together (some 15 lines from the object's start), the cold members
// after them, the drop item last. The lifetimes tick on the activation walk
// and the list is walked for their removals only when one ran out (the
// removals stay after the items' refresh, which may read the hero's target
// that a removal unlinks). The characters' pass asks for a turn's first
// lines three ahead and for the moves' lines one ahead. Under a cache
// simulator (first level 32 KB 8-way, last level 1 MB 16-way standing for the
// core's second level), the step over the same 23 frames, before / after:
// 341.5 / 340.0 million instructions, first-level read misses 5.92 / 5.66
// million (-4.5%; the activity walks 1.85 / 1.44), write misses 1.55 / 1.15
// million, last-level read misses 1.76 / 1.68 million, write misses 513 /
// 267 thousand. Timed on core 5 alternating with efd4ff7's Release build,
// 6 runs of 6 repetitions each (the machine loaded, runs a minute apart
// differing by 50%): the step alone lowest 1129 / 1079 us, median 1760 /
// 1692 us, the memcpy lowest 29.7 / 28.1 us; a Direct3D frame (3 runs)
// 1445 / 1483 us lowest: the change is within the machine's noise, as are
// the perf shares (RunSubSteps 6.1-6.5% to 5.5%). Tried and left out: a
// character on a line of its own (alignas 64) made the objects 2048 bytes,
// two to 4 KB, so the same fields of neighbours fell into the same cache
// sets: slower in 3 of 3 pairs (1397 / 1322 us, 1429 / 1364, 1374 / 1156);
// the definition copy just before the hot fields (2.4% more first-level
// misses); the saved box packed beside the contact flags (no change). What
// is left: every walk fetches each character's lines again (475 of some 16
// lines, ~490 KB, with their flows and commands, more than the first level
// holds between walks). Then, on a stage whose placements carry no
// appearance conditions (through which an appearance reads another
// character: its target's screen rectangle, say), a character whose
// activation reads no group flag (on screen, or without a group) is
// activated and kept up in the appearance walk itself, the others after
// it, once every flag is raised. Counted as above over the same 20 frames
// (the step alone, a fixed count), before / after this: 299.0 / 296.5
// million instructions, first-level read misses 4.95 / 4.65 million (-6%),
// write misses 983 / 882 thousand, last-level read misses 1.32 / 1.36
// million. That build's code happened to place the hot starts of six of
// the turn's functions (CharaPass, cFlowInstance::Step, RunFlowPass,
// cChara::RunFlows, ProbeRight, ContactGround) within 0x180 bytes of each
// other modulo 4 KB, and the simulated instruction cache missed 0.99
// million times against 0.09: any change of the code moves this, and the
// timings (core 5, 5 runs of 6, the memcpy 29-31 us lowest) showed the
// step 1525 / 1540 us lowest, 1692 / 1684 us median against efd4ff7.
//
// hits3: counted over the bench's frames, between two shot passes the crowd
// moves but only some 0.4 of its ~475 boxes a sub-step change cells (more
// in the sub-steps where the crowd, walking in step, jumps or lands
// together), and 54% of the ~200 shot lookups are clear of the crowd's
// bounds; the rest walk ~14 entries for ~3.7 meetings. So the shot pass
// keeps each group's grid from one sub-step to the next: a box's edges are
// asked only whether they still lie within the cells it is entered in
// (worked out once a build, and checked against the cell lookup itself),
// and only a box that left them is moved between cells; each cell keeps
// room for half as many again as it held, so the cells walked stay small
// and near. It is laid out afresh when more than an eighth of the boxes
// move, a cell runs out of room, the list changes size, or after 64
// updates (8% of the updates here). A lookup asks first whether it is clear
// of every box. Which grid answers changes no hit: the pass tests every
// answer against the boxes, and the tests compare it with the whole walk.
// The body pass, the hero's 2-3 against the crowd (too few lookups for a
// grid, so every member against each of the few), now finds every meeting
// in one walk over the crowd's boxes against the few boxes at once, asked
// for 8 ahead, in the order the walk meets them, until a hit may have moved
// boxes. Timed, the change is below this machine's noise (core 7,
// alternating with efd4ff7's Release build, medians of 5, base / hits3:
// the step alone 1310 / 1418, 1920 / 1934, 1730 / 1618 us with the memcpy
// 33.1 / 38.1, 40.2 / 35.6, 33.1 / 34.4 us; Direct3D 1661 / 1774, 2551 /
// 2609, 2333 / 1959 us a frame), so it was counted: cycles sampled every
// 100000 on core 7, three runs each alternating, the hit passes
// (CheckShotHits, the grids, CheckBodyHits with its group copy, StepShots
// and the shots' moves) took 24.2-24.7% of the run's cycles before and
// 19.8-20.3% after (692-1082 thousand cycles a frame before, 676-711 after,
// the whole frame moving between 2.9 and 4.4 million with the machine's
// load); of them the grid (its build or update and the lookups) 10.3-10.4%
// before, 7.2-8.0% after, the body pass 3.8-3.9% before, 1.8-1.9% after;
// CheckShotHits itself 5.9-6.6% either way. Tried and left out, no gain in
// the counts: spans worked out without a branch, and 32, 48 or 96-dot cells
// for the kept grid. What is left is the lookups (the entries each walks),
// the walks over the group lists' nodes, and the lines of every
// character a shot meets (box, flags, invincibility, trigger bits).
//
// The effects: until this round the bench played effect entry 1, which the
// demo leaves without frames, so its four effects ended on their first
// frame and drew nothing (the counter read 0). It plays the demo's sparkle
// now (eight frames, the counter 4): the frames and the drawing alone
// include four effects from here on, and figures from before this change
// are some effects' drawing lower than they would be now.
//
// BM_BusyStepFixedFrames steps the same 30 frames every run. Counted under
// callgrind with the step alone collected (first level 32 KB 8-way, last
// level 1 MB 16-way for the core's second level), efd4ff7's build (this
// bench built into it) against this round's merged build: 449.6 / 425.8
// million instructions (-5.3%), first-level read misses 7.91 / 7.27 million
// (-8%), write misses 2.05 / 1.27 million (-38%), last-level read misses
// 2.37 / 2.35 million, write misses 633 / 273 thousand (-57%); instruction
// misses 137 / 210 thousand, where the code happens to lie.
//
// hits4: counted first (9622652's build against this round's, the step of
// BM_BusyStepFixedFrames alone under callgrind), a kept grid's lookup cost
// ~420 instructions, half of them around the walk itself (two resizes of
// the answer, marks for a lookup over several cells, a sort and a merge
// with nothing to merge), and walked ~11.5 entries at 27 each. Its answer
// now goes into room of the grid's own, sized at a build (each rectangle
// is in an answer once); each entry carries two marks, whether the
// rectangle's cells begin in that column and row, so a lookup over several
// cells takes a rectangle in the first of them without marks of its own;
// the first cell asks no marks; an entry is tested two edges to a
// comparison, 18 instructions instead of 27; the query's finiteness, bounds
// and cells are asked of both axes at once. An update asks whether a box
// keeps its cells the same way. 31 of the 35 builds in the 30 frames came
// from more than an eighth of the crowd changing cells (it jumps together:
// 125-150 boxes), where a move costs about a box's share of a build: up to
// half of them are moved now, and a cell keeps twice its entries in room
// (16 builds). The few walk passes the crowd clear of the few's bounds and
// the body pass passes by the members it gives nothing. A shot's moves
// place its hit box without a call through the object, and its second
// clamp (after the step's own) runs only where the step left it past the
// map. Instructions, base / hits4: the step 425.2 / 393.0 million (-7.6%);
// the group hits 86.5 / 61.3 (the shot pass 65.1 / 51.9, its lookups 27.8
// / 19.2, the updates with their builds 13.5 / 9.3; the body pass 21.3 /
// 9.3); the shots' step 32.1 / 25.1; both 118.5 / 86.3 (-27%). First-level
// misses 8.44 / 8.29 million (the hit passes 2.39 / 2.16), last-level
// 2.50 / 2.66 million, the rise in the character pass's writes (the hit
// passes' own 332 / 329 thousand). Timed on core 7 alternating with
// 9622652's Release build, medians of 5, base / hits4: the step alone 1315
// / 1479, 1564 / 1189, 1097 / 1007 us with the memcpy 37.7 / 35.4, 31.6 /
// 31.2, 29.8 / 29.0 us; Direct3D 1803 / 1591, 1931 / 1237, 1374 / 1240 us
// a frame: the machine's noise, so cycles were sampled too (every 1/5000 s
// on core 7, three runs each alternating): the hit passes (the shot and
// body passes, the grid, the shots' step with the moves, clamps and block
// tests it calls) took 25.5-25.9% of the cycles before and 20.0-21.4%
// after, about a quarter less time against the rest of the step; of them
// the grid 7.6-8.1% / 5.7-6.4%, the body pass 3.9-4.0% / 2.1-2.2%. Tried
// and left out: the edges as floats (rounded outwards) or a negated copy
// of them written every update, for one comparison of four (the copy cost
// more to write than the walk saved, and its writes missed); 32 or 48-dot
// cells again (fewer entries walked, more moves: 402.5 / 396.9 million).
// Both grids now take a rectangle's ordered edges and the bounds of a
// build from one helper each (135 instructions more in the 30 frames).
// What is left is the ~135 thousand meetings (two a shot), each a trigger
// the flows take, and the cells' entries each lookup walks.
//
// move3: counted under callgrind over BM_BusyStepFixedFrames (the step alone,
// 9622652's build against this one), a character's moves against the blocks
// (the probes, the passes over both edges of an axis, the moves, gravity,
// the external speeds and their decay, the contacts) ran 168.2 to 123.8
// million instructions (-26%), the whole step 425.2 to 383.3 million
// (-9.9%). A pass over both edges of an axis reads the character's box,
// sample form, side and the map's row shift once for both probes, again
// only when the first pushed, landed or hit a ceiling (the map's mark is
// read again between them: a cell with conditions may latch); the memo is
// tested against those plain values held in registers; a side probe's kept
// answer of 0 holds while its samples stay over the run of plain cells that
// stop nothing beside the character (up to 4 cells each way), so a falling
// or rising character no longer misses at every row it passes: 18.4 to 8.5
// thousand of the 1.2 million probes asked afresh. A foot probe over plain
// cells that stop nothing no longer fetches the cell it then drops, and a
// map cell's bounds test goes without a division by the cell's size. On a
// stage without block characters a character on foot ends its contacts
// inline and walks its unsticking only with a contact flag set (fewer
// than one sub-step in a thousand here); gravity and the test for an
// external vertical speed are inline, and the external speeds' decay skips
// a speed that is 0 (its division alone was some 2% of the step's
// samples). Timed on core 3 alternating with 9622652's Release build, 4
// runs of 7 repetitions each (the memcpy 29.1-33.7 us), the step alone
// lowest 1097-1464 / 938-1362 us, medians 1260-1628 / 1199-1478 us, lower
// in 3 of the 4 pairs (at best some 34 memcpys to 31); the machine's load
// moves runs by more than the change, so it was sampled too: the functions
// above took 35.1-36.6% of the step's samples in four runs of the base,
// 29.4-30.2% in four after. Under the cache simulator (as above) the
// first-level read misses stay 7.13 million, write misses 1.27 / 1.25
// million; last-level read misses 2.29 / 2.36 million, write misses 270 /
// 323 thousand. Tried and left out: the four corners of CornerBlockTest
// asked together without branches, and the memo's form compared as two
// 64-bit words (the first no fewer instructions, the second 0.3% fewer for
// more code); widening the kept 0 along the rows as well, 8 cells each way
// (385.9 million against 385.2 without widening: the walks cost more than
// the misses they saved; the rows above and below a falling character
// change as it goes). What is left of a probe is mostly its key (four
// truncations, the map's mark) and the memo's nine compares; of a move,
// the clamp's six compares against the axis's integer limits and the two
// boxes placed.
//
// flow3: counted over BM_BusyStepFixedFrames (callgrind, the step alone),
// each character's sub-step ran some 950 instructions of its flows and
// activity walk. Of them: every trigger fired on a character (the always
// trigger each turn, three or so per block hit) called out to a walk that
// then found its one flow running; a walk over an object list tested the
// removal bit of every entry when nothing was taken out; the flow pass
// called out to step each flow and to start linked animations; the
// activation, on-screen and invincibility ticks were calls; and every
// sub-step read each placement's condition list twice (to learn that no
// placement has conditions, then to learn that its own is empty), a line
// of each of ~500 placements. Now a trigger that would find nothing to
// mark or start (every flow of its kind busy, or marked already where the
// mark comes first) returns inline; a list with nothing taken out is
// walked without the bits; the flow pass steps flows and starts cues
// inline; the three ticks are inline; the sub-steps of a frame ask once
// whether any placement has conditions, and without any a character
// appears without its placement being read or asked for. Sampled by perf,
// a third of the characters' pass waited on one load: the ask for the
// current command read the flow asked for a character before, whose
// fields (on 16 bytes, 96 of them) lay over two or three lines of which
// only the first was asked for. The pass now asks for every line of a
// flow's and a command's fields, one stage more for the command's
// definition, each stage a character further ahead. Callgrind, the cache
// simulator as above (which counts the asks as reads), 9622652's build /
// this one: 425.2 / 386.1 million instructions (-9.2%); the flows and
// activity walks' own functions 143.7 / 106.1 million (-26%); first-level
// read misses 7.22 / 6.51 million (-10%; the activity walk 1.30 / 0.75),
// write misses 1.25 / 1.29 million; last-level read misses 2.26 / 1.70
// million (-25%), write misses 268 / 223 thousand. Sampled by perf on core
// 5 (3 s of BM_BusyStepOnly each, one after the other), those functions
// took 31-32% of the samples before and 26% after (the characters' pass
// 7.1% and 4.3%). Timed on core 5 alternating with 9622652's Release
// build, medians of 5 in 4 runs each, base / flow3 (the memcpy): the step
// alone 1621 / 1198 us (34.4 / 32.9), 1453 / 1126 (33.6 / 32.1), 1335 /
// 1496 (33.9 / 32.6), 1224 / 1017 (32.5 / 29.4): lower in 3 of 4, the
// machine's load moving runs as much as the change. Left as they are: the
// flow pass's call of the character's end test (virtual, through the
// second base), the jump command's control block (the hero's jump reads
// it), a command's kind and wait flag kept beside its instance (tests and
// callers point instances at definitions directly).
//
// draw4: the stage has one background, a colour fill, so nothing covers the
// screen before the fill. Profiled (perf, DrawOnly, Release), a Direct3D
// frame was the sprites' rows (36%), the fill (18%) and, for every
// character, the set-up of its quad: the whole crowd faces left, and a
// mirrored Blt left the copies' path for vertices, planned back out of them
// in doubles (CopyQuad, PlanQuad, RoundHalfAway, SampleAxis, the stage made
// afresh, DrawPlannedQuad: some 17% of the drawing). Now a mirrored unscaled
// Blt goes as a copy too: its rows reversed in the band a vector at a time
// (the quad's own row routines, so the same pixels), and a run drawn as
// copies makes its vertex and index buffers one blank quad long instead of
// a run's length zeroed and never read. Counted under callgrind over the
// first drawn frame: Direct3D 2.79 to 1.98 million instructions (-29%);
// DirectDraw's drawing is unchanged. Core 9, alternating with 9622652's
// Release build, medians of 5 in 4 runs, base / draw4 (the memcpy 27.6-34.2
// us either side): Direct3D 315 / 222, 393 / 301, 398 / 350, 436 / 271 us
// (some 12 memcpys to 9), lower in every pair; DirectDraw 193-279 / 251-308
// us, its code untouched (the machine's load and where the code lies).
// bench_gfx and bench_gfx_soft (their quads are not copies) moved either way
// by up to 50% between runs, the untouched DirectDraw ones as much; counted,
// a quad of BM_Direct3DHeavySprites runs 19,038 instructions in its rows
// against 19,035 before (the band's own instance of the rect routine keeps
// the quads' one as it was, the short row inlined into both).
// Tried and left out: the large fill streamed past the caches (non-temporal
// stores) made both back ends' frames slower (Direct3D 285 / 623, 392 / 354
// us; DirectDraw 217 / 333, 215 / 316): the sprites then read the back
// buffer from memory. Asking for each character's draw fields and its
// animation pattern a few characters ahead in the layer walk showed no gain
// above the noise (the walk some 72-121 us a frame either way by perf). Left:
// the rows and the fill wait on memory; the walk over ~500 scattered
// characters misses some 12 lines each (flags, effect, position, the
// animation's pattern two pointers away, the gauges, the drop item); the
// block map's cells (184 bytes each) are read cold twice a frame, once per
// layer.
//
// The round merged (hits4, move3, flow3, draw4), against 9622652: the step
// of BM_BusyStepFixedFrames under callgrind (first level 32 KB 8-way, last
// level 1 MB 16-way) 425.2 / 312.0 million instructions (-26.6%), data
// reads and writes 167.8 / 125.5 million, first-level read misses 7.13 /
// 6.41 million, write misses 1.27 / 1.28 million, last-level read misses
// 2.29 / 1.65 million (-28%), write misses 270 / 220 thousand. Timed on
// core 13, the two builds taking turns six times, three repetitions each
// (18 runs a side, the memcpy 26.6-28.4 us either side), least / median:
// the step alone 944 / 1100 us before, 704 / 767 us after; a Direct3D
// frame 1060 / 1198 before, 882 / 1028 after (31x / 36x the memcpy); a
// DirectDraw frame 1029 / 1120 before, 801 / 892 after (28x / 31x). Still
// above the goal of 20x.
//
// hits5: counted under callgrind over BM_BusyStepFixedFrames (the step
// alone, 577bd28's build against this one), each of the ~135 thousand
// meetings of a shot and a character cost some 100 instructions, a third
// of them the shot-hit trigger's call, which for the crowd (its flows wait
// for no shot hit) only cleared the scene's current flow and told the
// scene, which hears of no trigger. The shot pass now tells such a
// character apart inline (its flows' trigger kinds, and a scene of the
// scene's own kind, whose hearing of triggers is checked when it builds)
// and clears the flow itself; asks a shot's effects once, not at every
// meeting; skips the search of what a shot hit while it has hit nobody;
// and the kept grid answers only what meets its query (the boxes no cell
// holds tested as the pass tests them), so while nothing has moved the
// pass does not test its answers again and does not read the character's
// box: 56 instructions a meeting. The kept grid takes the crowd's boxes in
// the walk that asks whether they keep their cells (27 instructions a box
// instead of 9 for the copy and 25 for the walk), and its lookups test an
// entry with a comparison that leaves the query's edges in their registers
// (18 instead of 19), a lookup over one cell (most are) without the loops
// over rows and columns; the crowd's list is copied into room sized once;
// a shot's step clamps inline (a call of 54 instructions where the clamp's
// call alone was 77); the few walk reads the crowd's list once. Base /
// hits5: the step 312.0 / 300.3 million instructions (-3.8%); the group
// hits 58.3 / 48.3 (-17%; the shot pass 48.9 / 39.5, its lookups 19.2 /
// 18.1, the body pass 9.27 / 8.75); the shots' step 23.6 / 21.9; both 81.9
// / 70.2 (-14%). Under the cache simulator as above (before the one-cell
// lookups, 301.4 million instructions): first-level read misses 6.56 /
// 6.16 million (the shot pass 1.83 / 1.45, its lookups 235 / 145
// thousand), write misses 1.23 / 1.25 million; last-level read misses 1.59
// / 1.54 million, write misses 204 / 200 thousand. Timed on core 7
// alternating with 577bd28's Release build, medians of 5 in 4 runs, base /
// hits5 (the machine loaded: the memcpy 35.1-42.1 us, the step twice the
// round's figures above): the step alone 1373 / 1550, 1644 / 1519, 1522 /
// 1431, 1808 / 1588 us; Direct3D 1482 / 1633, 1832 / 1908, 1776 / 1947,
// 1940 / 1911 us a frame; DirectDraw 1598 / 1809, 1744 / 2046, 1898 /
// 1897, 1749 / 1691 us: runs a minute apart differ by more than the
// change. Left: the lookups, ~490 thousand entries walked for the 135
// thousand meetings (18-24 instructions each) and some 120 instructions a
// lookup over cells around them; the meetings' own tests (the flags, the
// trigger kinds); the shots' block test (CornerBlockTest, 106 a shot, the
// moves' code); the few walk, whose bounds of the hero's group span most
// of the stage, so that 28% of the crowd is tested against each of the
// few (none meets).
//
// draw5: the block passes read every cell of the view twice a frame (a
// 184-byte block each, mostly empty sky). They now pass over the cells that
// cannot draw in their layer by a byte each, from a window of the map
// (which cells have a picture, are shown and lie in which layer) built for
// the view and 8 columns and 4 rows about it, kept until the map's change
// mark moves or the view leaves it; a changed map is built for the view
// alone, so a stage whose cells latch every frame reads them once a frame
// as before, and a conditions test that changes the map mid-pass leaves the
// rest of the pass to the cells. An awake character drawn to no target and
// without an effect (out of view, or every character of a frame not drawn)
// no longer looks its cell up and runs the plain renderer for nothing.
// Counted under callgrind over the first drawn frame (cache simulator as
// above), 577bd28's build / draw5: DirectDraw 2.645 / 2.583 million
// instructions, first-level read misses 51.4 / 50.7 thousand, last-level
// 13.6 / 13.2; Direct3D 1.965 / 1.900 million, 37.6 / 36.9 and 13.9 / 13.2
// thousand; the frame advanced undrawn (BM_BusyStepOnly's DrawFrame) 305 /
// 158 thousand instructions. Core 9, alternating with 577bd28's Release
// build, medians of 5 in 5 runs, base / draw5 (the memcpy 32-47 us either
// side; the machine so loaded that a frame took 1.5-2.1 ms): the drawing
// alone under Direct3D 372 / 347, 338 / 335, 355 / 402, 336 / 302, 342 /
// 312 us, under DirectDraw 320 / 252, 291 / 287, 315 / 261, 291 / 247, 332
// / 290 us (lower in 4 and 5 of the 5 pairs). bench_gfx's fills and play
// frames moved either way within the noise (the gfx code is untouched;
// bench_gfx_soft links none of what changed). Profiled (perf, DrawOnly,
// DirectDraw), the keyed rows were some 40% of the drawing's samples, the
// fill 18%, the walk over the characters the rest: under the cache
// simulator it misses some 8 thousand first-level lines a frame (the walk
// itself, each character's animation sequencer and its own copy of its
// patterns, the gauges, the mark), of which the sequencer's are most; a
// pattern table shared by the characters of one definition would keep them
// cached, but is a change of the characters' layout. Left: the fill and
// the sprites' rows in bands of lines (the back buffer, 1.2 MB, is larger
// than the core's 1 MB second-level cache, so the fill's first rows are
// gone when the sprites come), which wants the fill deferred into the
// sprite batches; the per-blit set-up of the DirectDraw path (ClipBlt,
// BltFast, CopyRect, RectInside: some 300 instructions a blit).
//
// flow4: sampled (perf, BM_BusyStepOnly, Release), 44% of the flow pass's
// own samples waited on one load, the current command's kind in its
// definition: the characters' pass asked for it one character ahead, at
// the end of a chain (the character's owner fields, its first flow, the
// command, then the definition), each stage reading what the stage before
// asked for, so a stage that came late made the rest late. The flow pass
// now leaves the first flow's current definition on the owner's first line
// (the trigger-kind count and the pass's two marks made smaller to make
// room; the owner's size and everything after it stay where they were),
// and the pass asks for the definition three ahead from there, beside the
// flow. A stale pointer only asks for a useless line: it is never read.
// The jump command of a computer character whose jump is refused (in the
// air, blocked, knocked back, not yet on the ground: most of its ticks
// here) returns before it gathers the jump's settings, so the definition's
// sound and the settings are not read. The flow pass is a template over
// the owner's class with the command's tick and dispatch inline: a
// computer character runs its own instance, whose end test (final) is
// called directly instead of through the second base's thunk. The
// activity walk's on-screen test takes the in-view answer it has just made
// unless an axis is ignored. Callgrind over BM_BusyStepFixedFrames (the
// step alone, the caches as above), 577bd28's build / this one: 312.0 /
// 308.8 million instructions (-1.0%; the jump 8.2 / 4.6 million, the flow
// pass with the end test 32.1 / 31.6), data writes 32.5 / 30.9 million,
// first-level read misses 6.48 / 6.46 million, write misses 1.25 / 1.30
// million, last-level read misses 1.71 / 1.58 million (the jump's 104
// thousand gone), write misses 229 / 171 thousand. The simulator leaves
// out the asks altogether (a walk over 256 MB with a prefetch of every
// line counts the same reads and misses as without): its misses are those
// a pass would meet unasked, and earlier notes' "counts the asks as reads"
// holds only for the loads the asks' chains made. Sampled on core 5, runs
// a side alternating: the flow pass 8.9-9.6% of the samples before,
// 8.2-8.7% after, of which the wait on the kind 44% before, 9% after (what
// waits most now is the command's own line, asked two ahead through the
// flow); the jump 2.2-2.4% / 0.7-0.9%; the flows' and activity walks'
// functions together 28.7-30.2% / 27.5-28.1%, against the moves' and
// probes' 29.4-30.0% / 30.2-31.1%. Timed on core 5 alternating with
// 577bd28's Release build, medians of 5, base / flow4, the machine loaded
// (the memcpy 34-48 us in the same runs): the step alone 1637 / 1300,
// 1724 / 1437, 1617 / 1638, 1539 / 1622 us before the template, then 1842
// / 1921, 1897 / 1577, 1751 / 1717, 1617 / 1733 us; the load moves runs by
// far more than the change. Left: the command's line (a second pointer
// does not fit the owner's first line, and a larger owner would move every
// field of the character after it); the dispatch's call for the character
// through the owner's table (AsChara); the activity walk's some 150
// instructions a character, spread over its tests, the upkeep and the
// screen rectangle, with no one wait above the rest.
//
// move4: counted first (callgrind over BM_BusyStepFixedFrames, the step
// alone), the crowd's passes over an axis found their lines of samples
// unchanged nearly every time: a character's box moved by fractions, or
// fell past clear cells, while both edges' memos held, and each pass still
// worked out two keys and ran two memos' nine compares. Each axis now keeps
// a stamp of both edges' answers with what both memos held them for (the
// two lines of samples, the first sample's dots both allow, the form, the
// map's mark); every pass over an axis asks it first, inline, truncating
// the box by the machine's conversion alone (the one value where that
// differs from TruncToInt gives lines no stamp keeps), and a stamp with
// nothing at either edge ends the pass at once (on the y axis with the
// feet's fall count, as the probes would). Out of every 150,000 passes of
// each kind, the stamp held for some 99% of both X passes and the second Y
// pass, and for most of the first Y pass. A ground character untouched by
// block characters, not riding and without a contact flag ends its
// contacts at once; the probes read the row shift, and the moves their
// axes, without the call for an empty axis that kept every register saved
// on the quick paths; friction is inline. Instructions, 577bd28 / move4:
// the step 312.0 / 264.0 million (-15.4%); the moves, probes, passes and
// contacts (MoveX/MoveY, CollideMap*, ProbeSides, ProbeEdgeAfresh,
// ContactBlockCharas, CornerBlockTest) 130.1 / 82.0 million (-37%): the
// four passes 81.5 / 34.9 (the first Y pass 23.5 / 11.9, the second 21.2 /
// 8.5, the X passes 36.9 / 14.5), MoveX and MoveY 34.0 / 33.7. Under the
// cache simulator (as above) data reads and writes 125.5 / 103.5 million;
// first-level read misses 6.41 / 6.43 million, write misses 1.28 / 1.23;
// last-level read misses 1.65 / 1.63 million, write misses 220 / 233
// thousand: the passes were bound by instructions, their lines are the
// same. Timed on core 3 alternating with 577bd28's Release build, medians
// of 5 in 3 runs each (the machine loaded: CPU times, the memcpy 33.5-40.2
// us either side), base / move4: the step alone 1515 / 1255, 1451 / 1315,
// 1506 / 1370 us, lower in every pair. Left: MoveX and MoveY (some 110
// instructions each, a chain of double arithmetic: the speeds, the clamp's
// six compares, both boxes placed); CornerBlockTest, which only the shots
// ask (some 105 instructions for four corners); the first Y pass of a
// character that lands every sub-step or two (its box moves back a dot).
//
// The round merged (draw5, flow4, hits5, move4), against 577bd28: the step
// of BM_BusyStepFixedFrames under callgrind (first level 32 KB 8-way, last
// level 1 MB 16-way) 312.0 / 249.4 million instructions (-20.1%), data
// reads and writes 125.5 / 97.9 million, first-level read misses 6.53 /
// 6.11 million, write misses 1.22 / 1.25 million, last-level read misses
// 1.72 / 1.47 million, write misses 250 / 219 thousand. Timed on core 13 on
// a quiet machine, the two builds taking turns six times, three
// repetitions each (18 runs a side, the memcpy 25.6 / 26.1 us least /
// median either side), least / median: the step alone 677 / 692 us
// before, 550 / 568 us after; a Direct3D frame 778 / 793 before, 665 / 698
// after (26x / 27x the memcpy); a DirectDraw frame 760 / 776 before, 636 /
// 676 after (25x / 26x); the drawing alone, Direct3D 134 / 138 and 126 /
// 129, DirectDraw 112 / 120 and 108 / 111. Still above the goal of 20x
// (some 512 us here). What is left, by callgrind's self cost: the flow
// pass 12.7% (some 150 instructions a character a sub-step, spread over
// the pass's many small tests, none standing out), the activity walk 9.2%,
// the characters' pass 8.9%, the kept grid's lookups 7.1%, the moves 13.5%
// (their double arithmetic and clamps), the shot pass 6.7%.
//
// flow5: counted first (callgrind over BM_BusyStepFixedFrames, the step
// alone), the 30 frames run 150,300 flow passes, in 149,000 of which the
// crowd's one flow stands partway through its jump command, and in 147,431
// of them the character is in the air, so that the jump is refused: the
// tick only ends the screen fix and counts (the command's tick count and
// time, the flow's ticks). Yet each such tick ran some 313 instructions of
// the pass, the flow's step, the call through the table, the owner's thunk,
// the jump's refusal (a virtual call) and the standing pattern's call. Now
// a flow partway through a command that waits, with every command before it
// done and the last not done, ticks that command alone, and where its
// routine is the one that only takes its time, or the jump of an owner that
// refuses to jump, the pass does what that routine does itself (a routine
// swapped into the table, a probe or a count of the kinds reached, runs as
// it is); an owner with one flow that runs, is neither paused nor stopped
// and starts no linked animation then runs just that tick and its end test,
// without the walk over its flows and their linked animations. The pass is
// inline in the character's flow turn, its walk over every flow out of line
// (fewer registers kept on the quick path), and the standing pattern is
// asked for only when the character is not standing already. A test runs
// pairs of characters through the same ticks, one with its routines behind
// forwarding stand-ins, in the states that must take the whole pass. Base
// (1ea4f07) / flow5: the step 249.4 / 227.3 million instructions (-8.9%);
// the flows' functions (the pass, the character's flow turn, the jump, its
// refusal, the thunk, the pattern's call) 47.1 / 24.9 million, 313 / 166
// a character a sub-step; RunCharaTurn 8.3 either way. Under the cache
// simulator (as above) data reads and writes 97.8 / 89.0 million,
// first-level read misses 6.03 / 6.06 million, write misses 1.21 / 1.25
// million, last-level read misses 1.44 / 1.56 million (the flows' 0.44 /
// 0.52, the untouched activity walk and shot pass 36 and 19 thousand
// more), write misses 228 / 256 thousand. Timed on core 3 alternating with 1ea4f07's Release build,
// two sessions of six runs of three repetitions a side, the machine loaded
// (the memcpy 61-91 us, some 2.5 times its quiet figure), least / median:
// the step alone 655 / 787 and 586 / 620 us before, 616 / 779 and 548 /
// 621 us after; the second session's runs, medians of three, base / flow5:
// 1053 / 739, 810 / 668, 609 / 592, 619 / 608, 654 / 657, 592 / 559 us. Tried
// and left out: the end test's usual answer inline in the character's
// header (the compiler still called an out-of-line copy: 0.15 million more),
// the character's flow turn final (a test's character overrides it), and
// ending the screen fix before the refusal is asked, as the jump routine
// does (the same counts). Left: the always trigger each turn (some 25
// instructions, the walk that finds the running flow busy), the quick
// pass's own tests (some 45: the flow's state, the command's, the routine
// looked up), and an owner with several flows, whose flows each take the
// quick tick but not the quick pass.
//
// walk5: counted first (callgrind over BM_BusyStepFixedFrames, the step
// alone), the activity walk ran some 153 instructions a character a sub-step
// and the characters' pass some 148 of its own; of them some 22 and 51 were
// the asks ahead (the walk's look-ups a few places on, their null tests, and
// the flow and command the pass's stages followed), and the activity walk
// asked the field for its axes afresh for every in-view test, on-screen test
// and draw rectangle (a pointer and its null test, the position and the
// auto-scroll flag each time: the stores between them keep the compiler from
// holding them). The walk now takes the view once (the positions, the far
// edges, the auto-scroll flags; nothing it does moves the view) for the
// characters, items and shots it passes; and neither the characters' pass
// nor the activity walk without appearance conditions asks for anything
// ahead. The crowd's hot lines (some 500 KB) stay in the core's 2 MB
// second-level cache from one walk to the next, so the asks saved only
// first-level misses, which the core mostly overlaps anyway. The ask for a
// flow's current command had been compiled away all along (the compiler took
// the function, which only asks, for one without effects and dropped its
// call); forced inline it timed no better. Timed on core 5 with the view
// taken once, ten rounds of three alternating (the machine loaded, the
// memcpy 50-57 us least, 66-67 us median), every ask kept / the pass's
// dropped / both dropped: least 503 / 500 / 535 us, median 639 / 631 / 621
// us, the least run of a round lowest without any asks in 7 of the 10
// against either of the others. The walk for the off-screen removals (once a
// frame) passes the characters by while neither of their rules removes
// anything, as the bench's stage has none, and a computer character's moves
// are final, so that the pass calls them directly. Instructions, 1ea4f07 /
// walk5: the step 249.4 / 232.7 million (-6.7%); the activity walk 23.0 /
// 14.6, the characters' pass 22.3 / 14.2, the off-screen walk 0.24 / 0;
// nothing else moved. Before the last two changes, under the cache simulator
// (as above): data reads and writes 97.9 / 93.8 million, first-level read
// misses 6.11 / 6.03 million, write misses 1.25 / 1.21, last-level read
// misses 1.47 / 1.48 million; timed on core 5 alternating with 1ea4f07's
// Release build, 8 rounds of 3 repetitions (the machine loaded, the memcpy
// 56.8 / 59.6 us least / median before, 55.4 / 59.3 after): the step alone
// 557 / 587 us before, 533 / 567 us after, the least run of every round
// lower; a second session, 552 / 587 against 545 / 566 us (the memcpy 56.6 /
// 59.4 and 57.0 / 60.1 us), lower in 7 of the 8 rounds: some 20 us a step.
// The walk with appearance conditions keeps its asks (it reads the
// placements besides the characters; this bench has none to measure it by).
// Left: what the two walks still do a character is their own work (the
// activity walk some 97 instructions: the tests, the draw rectangle's
// truncations, the upkeep's stores; the pass some 94 of glue around the
// turn, the moves and the probes, which are calls); a character's activation
// fields lie in its definition copy, a line apart from the rest the walk
// reads, but that copy may be changed or copied wholesale, so a second copy
// of them was not kept.
//
// hits6: counted under callgrind over BM_BusyStepFixedFrames (the step alone),
// the bench's shots carry no power, impact or item, and the crowd's flows wait
// for no shot hit, so each of the ~135 thousand meetings only cleared the
// scene's current flow, which the first had cleared already: the ~60 thousand
// lookups, the kept grid's updates and builds and the meetings' tests did
// nothing at all. The shot pass now asks once a pass (again after a hit that
// may have run flows) whether the trigger passes every character of the group
// by, and while the current flow is clear it does not look up a shot without an
// effect; one that does look passes by a meeting that would do nothing before
// reading the character's flags. A piercing shot seeks a character among those
// it hit from the last one (it meets them again while it passes through them).
// A narrow shot keeps its corner test's answer while its four cells, side and
// row shift stay and the map's change mark has not moved, and asks it inline
// (98% of the tests are answered so, a cell with conditions never kept). The
// few walk of the body pass leaves out of the few a member that takes no body
// hits (two of the hero's group of three are out of view and spanned the stage,
// so 28% of the crowd was tested against each) and keeps only the meetings it
// finds, not a start for each of the crowd; a kept grid's lookup writes each
// entry whole and drops the marks of the few it keeps once, two entries a turn.
// BM_BusyStepOnlyPoweredShots and BM_BusyStepFixedFramesPoweredShots give the
// shots power against an invincible crowd, so that the lookups and the hits
// stay measured. Instructions, 1ea4f07's build / this one: the step 249.4 /
// 207.1 million (-17.0%); the group hits (CheckShotHits, the lookups, the kept
// grid's updates, the few walk, CheckBodyHits) 46.3 / 10.6; the shots' step
// (StepShots, the corner test, StepX, Update) 19.7 / 15.5 (CornerBlockTest 6.3
// to 0.2). Powered: 253.1 / 242.9 million (-4.0%; the group hits 49.5 / 44.7,
// the lookups 17.8 / 17.3). Under the cache simulator (first level 32 KB 8-way,
// last level 1 MB 16-way), data reads and writes 97.8 / 84.2 million,
// first-level read misses 6.07 / 5.21 million, write misses 1.20 / 1.15
// million, last-level read misses 1.29 / 0.97 million, write misses 183 / 126
// thousand; powered, first-level read misses 5.80 / 5.85 million, last-level
// 1.22 / 1.39 million (runs of one build differ by up to a fifth in the last
// level, where the objects happen to lie). Timed on core 9 alternating with
// 1ea4f07's Release build, 4 runs of 3 repetitions a side, the machine loaded
// (the memcpy 68.2 / 78.7 us least / median before, 69.0 / 80.2 after), least /
// median: the step alone 627 / 694 us before, 538 / 594 us after; Direct3D 817
// / 997 and 766 / 849 us a frame; DirectDraw 790 / 941 and 745 / 842 us; the
// powered step 498 / 608 and 455 / 559 us. Tried and left out: a mask of bits
// over each shot's hit list (the finds mostly succeed, so it only added its own
// test: 244.2 to 244.9 million powered); the shot's update and moves inlined
// into the shots' step (the compiler then left the clamp and the scroll base as
// calls: 211.3 to 212.8 million; the x move alone inline 0.1% fewer); a powered
// shot's meeting with an invincible character passed by before the search of
// the hit (its trigger doing nothing): 0.3 million more powered, most of those
// searches find the character, met again while the shot passes through it.
// Left: the pass's walk over the group asking whether the trigger passes each
// by (~15 instructions a character a sub-step), which no change mark of the
// characters' flows lets it keep; the two copies a sub-step of the crowd's
// group list (the shot pass's and the body pass's); the kept grid asking again
// every update of some 23 boxes that lie past the bounds of its build in the
// edge cells; the lookups themselves (some 15 instructions an entry) where
// shots hit.
//
// move5: counted under callgrind over BM_BusyStepFixedFrames (the step
// alone, 1ea4f07's build against this one), a computer character's moves
// and passes against the blocks ran some 620 instructions a sub-step, of
// them some 110 in each move and 45-70 in each of the four passes, which
// their stamps answered nearly every time. The map clamp now compares whole
// dots: while both edges of a box lie in the map's first 2^31 dots the
// machine's truncation of each is its floor, so an edge lies below an
// integer bound just when its dot does, and the five bounds past 0 are
// compared as integers, not each converted and compared as a double (the
// edges' signs are the two compares left); both truncations go on to place
// the boxes and set the cells, and the bound-by-bound chain (for the values
// left and the other modes) is out of line. A box's far
// edge is summed in 64-bit integers (the double sum of whole numbers is
// exact). A computer character's moves and passes run as one call with its
// moves inline: when both first passes found nothing by their stamps and the
// contacts did nothing (no block character in the list, the contacts' first
// look inline; no contact flag, no ride), only the vertical move has run
// since the first pass over x, so the second pass over x is answered by its
// stamp while the first sample's row keeps to the stamp's dots, and the
// second pass over y by the first one's stamp, which nothing since could
// change: 144,311 of 150,300 sub-steps here; the stamps' form (samples,
// side, row shift) is read once for both first passes. A step answers its
// clamp's code as it is (the clamps answer no other), and the chain takes
// its hook by value. Instructions, 1ea4f07 / move5: the step 249.4 / 224.0
// million (-10.2%); the characters' pass with the moves, passes and
// contacts (CharaPass, MoveX, MoveY, CollideMap*, ContactBlockCharas, now
// mostly MoveCharaAgainstBlocks) 93.8 / 68.6 million (-27%), some 624
// instructions a character a sub-step to 456; the shots' steps, which take
// the same clamps, 13.3 / 13.1. Under the cache simulator (as above) data
// reads and writes 97.8 / 86.9 million; first-level read misses 6.03 / 6.16
// million, write misses 1.21 / 1.27; last-level read misses 1.44 / 1.41
// million, write misses 228 / 209 thousand (the first level's misses moved
// by 3% either way between this round's builds). Timed on core 7
// alternating with 1ea4f07's Release build, eight turns of three
// repetitions a side, the machine loaded (the memcpy 66.1 / 73.0 us least /
// median before, 58.1 / 67.6 after), least / median: the step alone 632 /
// 753 us before, 524 / 611 after; a Direct3D frame 840 / 937 and 773 / 852;
// a DirectDraw frame 834 / 906 and 726 / 858 (earlier rounds of the same,
// before the last changes: 580 / 635 against 518 / 579 us, then 612 / 724
// against 564 / 633, the memcpy 56-76 us). Tried and left out: the exactness test of
// the clamp's quick way with non-short-circuit ands (the compiler kept the
// flag in memory and every truncation's second look; with branches it drops
// them); the box placement left to truncate the position itself (it
// truncated again, with the second look). Kept though not needed here: the
// map's mark compared again before the second pass over x is answered (the
// first pass over y, answered by a stamp of the same mark, already shows
// that it has not moved), some 7 instructions a sub-step. Left: each move's
// speeds and their tests, the limit, the position's conversions and both
// boxes placed (some 22 instructions of each move); the first passes' stamp
// tests (some 25 and 35 instructions, their truncations and compares); the
// registers the one call keeps; the first pass over y of a character that
// lands every sub-step or two.
//
// The round merged (flow5, walk5, hits6, move5), against 1ea4f07: the step
// of BM_BusyStepFixedFrames under callgrind 249.4 / 141.0 million
// instructions (-43%); with powered shots (BM_BusyStepFixedFramesPoweredShots,
// every meeting looked up and hit) 253.1 / 176.8 million (-30%). Of what is
// left, the moves against the blocks 36% (MoveCharaAgainstBlocks with the
// moves and first passes inline), the flows 14% (cChara::RunFlows with the
// quick pass inline, RunCharaTurn 6% more), the activity walk 10%, the
// characters' pass 6%, the shots' step 6% and the shot pass 5%. Timed on
// core 13 of a machine other than the earlier notes' (its memcpy of the
// frame is 57-70 us, against some 26 us there), the two builds taking turns
// six times, three repetitions each (18 runs a side), least / median: the
// memcpy 61.7 / 70.2 us before, 57.2 / 66.7 after; the step alone 579 / 675
// before, 374 / 404 after; a Direct3D frame 810 / 892 before (13x the
// memcpy), 572 / 663 after (10x); a DirectDraw frame 736 / 845 before, 570 /
// 629 after (10x / 9x). Counted over 30 whole frames
// (BM_BusyFrameFixedFrames*, the drawing alone under callgrind's toggle on
// cGameScene::DrawFrame), the drawing runs 1.85 million instructions a
// frame under Direct3D, 45% of them the sprites' blended rows and 17% the
// back buffer's fill, and 2.58 million under DirectDraw, most of them the
// fill's memset and the keyed rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "demo_project_bench.h"
#include "frame_copy.h"
#include "mkproject/demo_stages.h"
#include "mkproject/make_project.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/surface_data.h"
#include "platform/host/headless_host.h"
#include "platform/host/startup.h"
#include "play/box_grid.h"
#include "play/display/effect_instance.h"
#include "play/game_scene.h"
#include "play/objects/chara.h"
#include "play/objects/player.h"
#include "play/objects/shot.h"
#include "play/picture_slots.h"
#include "play/play_host.h"
#include "play/stage_setup.h"
#include "play/stage_step.h"
#include "play_bench_parts.h"
#include "project/command_kinds.h"
#include "project/database_set.h"
#include "project/effect_data.h"
#include "project/project_load.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "scene/game_manager.h"
#include "shell/global_objects.h"

namespace {

constexpr int kCharas = 500;
constexpr size_t kShots = 200;
constexpr size_t kEffects = 4;
// The demo's sparkle: eight frames, so the four are mostly alive when drawn.
constexpr int32_t kEffectNumber = mkproject::kDemoEffect;

struct Env {
  std::unique_ptr<platform::HeadlessHost> host;
  HWND hwnd = nullptr;
  bool ready = false;
};

// The demo project written once, the headless platform up.
Env& Setup() {
  static Env env = [] {
    Env e;
    if (!EnterDemoProject("busy")) return e;
    platform::HeadlessScript script;
    script.frames = 0;
    script.hashFrames = false;
    e.host = std::make_unique<platform::HeadlessHost>(script);
    if (!platform::Startup(*e.host)) return e;
    e.hwnd = platform::OpenMainWindow("Busy stage bench");
    e.ready = e.hwnd != nullptr;
    return e;
  }();
  return env;
}

// The demo stage's hero and blocks, with the crowd placed over the stage's
// width a few rows above the ground, in rows of its own per character.
// Powered, the crowd is invincible (shots do not pass through it), so that
// every meeting runs the whole hit (the damage refused, the sound, the
// invincibility) and nobody dies.
void AddCrowd(cStageData& stage, bool powered) {
  const int32_t hero = stage.FindHeroChara();
  cCharaData c = stage.m_CharaPlacements[static_cast<size_t>(hero)];
  if (powered) c.m_nInvincible = 1;
  c.m_nRole = 1;
  c.m_nCarriedItem = -1;
  c.m_nActivationOptC = 3;  // awake everywhere
  c.m_Flows.assign(1, WalkAndJump());
  const int32_t width = std::max(stage.m_nWidth - 4, 1);
  for (int i = 0; i < kCharas; ++i) {
    c.m_nCellX = static_cast<int16_t>(2 + (i * 7) % width);
    c.m_nCellY = static_cast<int16_t>(2 + i % 4);
    stage.m_CharaPlacements.push_back(c);
  }
}

// Shots cross the view in both directions and pierce; ended ones are
// replaced, as are ended effects.
void TopUp(cStageRun& run, const cEdShot& def, int32_t& serial) {
  const cPlayer* hero = run.Hero();
  if (!hero) return;
  const int32_t x0 = static_cast<int32_t>(run.m_ScrollX.m_dPosition);
  const int32_t y0 = static_cast<int32_t>(run.m_ScrollY.m_dPosition);
  cShotLaunch launch;
  while (g_ShotList.size() < kShots) {
    const int32_t k = serial++;
    launch.m_nX = x0 + (k * 37) % 620;
    launch.m_nY = y0 + (k * 53) % 440;
    launch.m_dVX = (k % 7) - 3;
    launch.m_dVY = (k % 5) - 2;
    auto shot = std::make_unique<cShot>();
    shot->Init(k, *hero, kShotKindShot, def, launch);
    AddShotToList(run, std::move(shot));
  }
  const cEffectData& entry = EffectEntry(kEffectNumber, false);
  while (run.m_Effects.size() < kEffects) {
    const int32_t k = serial++;
    run.m_Effects.emplace_back(kEffectNumber, x0 + (k * 97) % 560, y0 + (k * 61) % 400, entry.m_nCellWidth,
                               entry.m_nCellHeight, 0);
  }
}

// What a frame times: the step and the drawing, the step alone, or the
// drawing alone (the step run with the clock stopped, so the drawing meets
// the caches as the step leaves them).
enum class Timed { kFrame, kStep, kDraw };

// `powered`: the shots carry power, against an invincible crowd.
void BusyFrame(benchmark::State& state, int d3d, Timed timed, bool powered = false) {
  const bool draw = timed != Timed::kStep;
  Env& env = Setup();
  if (!env.ready ||
      !DDInit(d3d, env.hwnd, 640, 480, 32, 1, 1, 1, 60, 1, g_Surfaces, g_PictureTable, kPictureCount)) {
    state.SkipWithError("the headless platform did not start");
    return;
  }
  // As the player starts Direct3D: the mirrored and derived pictures draw
  // from their sources' textures (unlinked, they have none and draw nothing).
  if (lpDTCon) LinkDerivedSurfaces();
  if (!LoadProjectFiles(0) || !LoadStageForPlay(mkproject::kTestStage, 1, &g_StageDataCopy)) {
    state.SkipWithError("the demo project could not be read");
    DDUnInit();
    return;
  }
  g_StageDataCopy.m_bLoaded = 1;
  BuildAnimeFrameTables(g_AnimeFrameTables);
  BuildEffectFrameTables(g_EffectFrameTables);
  AddCrowd(g_StageData, powered);
  g_SaveData.m_nStartLives = 999999;
  {
    QuietHost host;
    cGameManager manager;
    manager.m_nScene = kSceneGame;
    manager.m_nPrevScene = kSceneTitle;
    manager.m_nPlayMode = 2;
    manager.m_nTitleChoice = 3;
    cGameScene scene(manager, host);
    g_pGameScene = &scene;
    cStageRun& run = scene.m_Run;
    // As the scene enters: its pictures, then the stage set up.
    scene.Enter();
    if (run.m_bSetupFailed || g_Surfaces[kSlotChara].nWidth == 0) {
      state.SkipWithError("the busy stage or its pictures could not be set up");
    } else {
      scene.m_nStep = kGameStepPlay;
      // Undrawn, the frame still advances what drawing advances (dying characters' ends).
      run.m_bRenderOff = draw ? 0 : 1;
      cEdShot def;
      def.SetDefaults();
      def.m_nShot22 = 0;
      def.m_nShot23 = 1;
      def.m_nShot43 = 1;               // pierces
      if (powered) def.m_nShot47 = 1;  // power
      int32_t serial = 0;
      DDBeginScene();
      for (auto _ : state) {
        if (timed == Timed::kDraw) state.PauseTiming();
        TopUp(run, def, serial);
        const bool stepped = StepPlayFrame(scene);
        if (timed == Timed::kDraw) state.ResumeTiming();
        if (stepped) {
          scene.DrawFrame(true, false, true, true);
          // The frame ends as a presented one would, without the present.
          if (draw) {
            DDEndScene();
            DDBeginScene();
          }
        }
        benchmark::DoNotOptimize(run.m_nFrame);
      }
      DDEndScene();
      state.counters["charas"] = static_cast<double>(g_CharaList.size());
      double inView = 0;
      for (const cChara& c : g_CharaList) inView += c.m_bInView ? 1 : 0;
      state.counters["in_view"] = inView;
      state.counters["shots"] = static_cast<double>(g_ShotList.size());
      state.counters["effects"] = static_cast<double>(run.m_Effects.size());
    }
    ClearShots(run);
    g_pGameScene = nullptr;
  }
  for (const cDerivedLink& link : g_DerivedLinks) g_Surfaces[link.nAlias].lpAlias = nullptr;
  DDUnInit();
}

void BM_BusyFrameDirect3D(benchmark::State& s) { BusyFrame(s, 1, Timed::kFrame); }
void BM_BusyFrameDirectDraw(benchmark::State& s) { BusyFrame(s, 0, Timed::kFrame); }
// The play step alone, nothing drawn (as the harness's logic-only play).
void BM_BusyStepOnly(benchmark::State& s) { BusyFrame(s, 1, Timed::kStep); }
// The drawing of each stepped frame alone.
void BM_BusyDrawOnlyDirect3D(benchmark::State& s) { BusyFrame(s, 1, Timed::kDraw); }
void BM_BusyDrawOnlyDirectDraw(benchmark::State& s) { BusyFrame(s, 0, Timed::kDraw); }
BENCHMARK(BM_BusyFrameDirect3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyFrameDirectDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyStepOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyDrawOnlyDirect3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyDrawOnlyDirectDraw)->Unit(benchmark::kMicrosecond);
// The same with the hit passes walking every pair instead of their grids.
void BM_BusyStepOnlyWholeWalk(benchmark::State& s) {
  g_bHitPassGrid = false;
  BusyFrame(s, 1, Timed::kStep);
  g_bHitPassGrid = true;
}
BENCHMARK(BM_BusyStepOnlyWholeWalk)->Unit(benchmark::kMicrosecond);
// The step over a fixed run of frames (the same 30 every time), for counts
// under a simulator or perf stat, which single timings here vary too much for.
void BM_BusyStepFixedFrames(benchmark::State& s) { BusyFrame(s, 1, Timed::kStep); }
BENCHMARK(BM_BusyStepFixedFrames)->Iterations(30)->Unit(benchmark::kMicrosecond);
// The same two with shots that carry power, so that every meeting of a shot
// and a character is looked up and hits (the bench's own shots have no
// effect on a hit, and the shot pass need not look them up).
void BM_BusyStepOnlyPoweredShots(benchmark::State& s) { BusyFrame(s, 1, Timed::kStep, true); }
BENCHMARK(BM_BusyStepOnlyPoweredShots)->Unit(benchmark::kMicrosecond);
void BM_BusyStepFixedFramesPoweredShots(benchmark::State& s) { BusyFrame(s, 1, Timed::kStep, true); }
BENCHMARK(BM_BusyStepFixedFramesPoweredShots)->Iterations(30)->Unit(benchmark::kMicrosecond);
// Whole frames over the same fixed run, per back end, for counting the drawing.
void BM_BusyFrameFixedFramesDirect3D(benchmark::State& s) { BusyFrame(s, 1, Timed::kFrame); }
void BM_BusyFrameFixedFramesDirectDraw(benchmark::State& s) { BusyFrame(s, 0, Timed::kFrame); }
BENCHMARK(BM_BusyFrameFixedFramesDirect3D)->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyFrameFixedFramesDirectDraw)->Iterations(30)->Unit(benchmark::kMicrosecond);

void BM_Memcpy640x480x4(benchmark::State& state) { CopyFrames(state); }
BENCHMARK(BM_Memcpy640x480x4)->Unit(benchmark::kMicrosecond);

}  // namespace
