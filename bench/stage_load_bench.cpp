// Loading a large stage for play against reading the same file's bytes.
// Goal: the load stays within 4x of the raw read.
//
// Release, one core (taskset -c 11), the old and new builds run one after
// the other three times on a machine shared with other builds (its load moves
// every run by a third or more; the ranges are those of the three rounds,
// each the median of 5):
//                          the hero alone   4000 blocks, 1000 charas   200000 blocks, 5000 charas
//   raw read               0.005 ms         0.021-0.028 ms             1.9-3.5 ms
//   for play, old build    0.085-0.117 ms   0.34-0.63 ms               12.9-26.1 ms
//   for play, now          0.072-0.085 ms   0.27-0.34 ms (~12x)        10.1-11.6 ms (4.2-5.4x)
//   record read, old build 0.020-0.021 ms   0.28-0.37 ms               11.4-17.1 ms
//   record read, now       0.017-0.018 ms   0.17-0.22 ms               8.7-9.4 ms
// Placed blocks and characters find their usual shape once a list and copy
// their stored members in straight-line code; the element a few places on is
// fetched into the cache while one is read. What is left of the large stage
// is mostly memory: a placed block is 152 bytes (three cache lines) and its
// flags a heap block besides, all written, and the kernel's copy of the file
// (a quarter of the read). A caller off the window's thread no longer wakes
// every millisecond while it waits (it took the loader's core some 0.7 ms of
// a large load). About 0.07 ms of every load for play is fixed: starting and
// ending the loader thread (0.025-0.033 ms alone), opening and checking the
// file (its path resolved component by component) and the hand-offs.
//
// load4: the same runs on core 3, the build before and after one after the
// other four times, the least of each (the machine quieter than above, so
// the raw read is faster and every ratio larger):
//                          the hero alone   4000 blocks, 1000 charas   200000 blocks, 5000 charas
//   raw read               0.0038 ms        0.018 ms                   0.77-0.78 ms
//   for play, before       0.058 ms         0.184 ms (10x)             6.24 ms (8.0x)
//   for play, now          0.057 ms         0.185 ms (10x)             4.83 ms (6.2x)
//   record read, before    0.013 ms         0.133 ms                   5.44 ms
//   record read, now       0.013 ms         0.129 ms                   4.51 ms
// A placed block is 128 bytes (two cache lines, was 152) and needs no heap
// block: its inheritance flags are held in the entry (up to twelve; a
// character's 37 stay on the heap), the members are declared so that they
// pack and a record's place on its path is 16 bits. The usual read leaves an
// empty name and condition list unwritten, the placed lists keep their
// length and room at hand, and a block's check after its read is inline.
// What is left of the large stage is mostly memory: 26 MB of placed blocks
// read and written, and the file's 12 MB copied by the kernel and read again.
// A loop that only touches the same lines of the blocks and the bytes takes
// some 2.3 ms, the kernel's copy some 0.8 ms, of the 4.5 ms record read.
// Neither stage reaches 4x. The small one is fixed cost: the hero alone is
// 0.057 ms for play against 0.013 ms read on this thread, that is some
// 0.044 ms of starting and ending the loader thread, the caller's wake-up and
// the open and check, which stay (the loader must be a thread of its own that
// has ended when the load returns). Without it the small stage would be
// about 0.14 ms, 7.5x; its 5,000 records take some 0.12 ms, a third of it
// the 1,000 characters (their reads and their checks against the databases).
//
// load5: core 3, the build of 2bb25b7 (before load4), of efd4ff7 (load4) and
// this one, one after the other four times, the least of each (the machine
// busier than for load4, so the raw read is slower):
//                          the hero alone   4000 blocks, 1000 charas   200000 blocks, 5000 charas
//   raw read               0.0044-0.0049 ms 0.022 ms                   0.91-1.26 ms
//   registering, 2bb25b7   0.021 ms         1.16 ms                    34.9 ms
//   registering, load4     0.022 ms         1.28 ms                    45.3 ms
//   registering, now       0.023 ms         1.02 ms                    32.4 ms
//   for play, load4        0.074 ms         0.230 ms (10x)             5.80 ms
//   for play, now          0.065 ms         0.211 ms (9.6x)            5.26 ms (4.2-5.8x)
//   record read, load4     0.015 ms         0.173 ms                   5.68 ms
//   record read, now       0.015 ms         0.152 ms                   6.51 ms
// (the large record read moves by a sixth from run to run: five more rounds
// gave 6.61 ms for load4 and 5.68 ms now). The registering path had lost a
// third to load4's 16-bit place on the registration path: each entry's check
// stored it and the next entry's loaded it straight back (the slow way joins
// there), and this machine's processor hands a stored 32- or 64-bit value to
// such a load at once but makes a 16-bit one wait for the store, some seven
// cycles an entry, two registrations a placed block (its reset to the blank
// and its read). The slow way now gives the place back, so that both ways
// leave it in a register; the entry's head registers inline and a restart
// sets the place where it is known. The blocks' registration went from 38%
// of the samples to 22% (20% before load4). The plan path is as it was.
// Neither stage reaches 4x. The large one is memory: a placed block's 128
// bytes are read for writing and written back, and its 60-odd stored bytes
// copied by the kernel into the file's buffer and read from there again,
// some 100 MB moved a load; its profile is the blocks' reads 49% (most of it
// waiting for the block's first line), the kernel's copy 28% and the list's
// loop 13% (again waiting, on its fetches ahead). Fetching 14 elements ahead
// instead of 6 was slower. The small one is still the fixed cost above
// (some 0.06 ms of the 0.21 ms) and its records: the blocks a third of the
// read, the characters a sixth, their checks against the databases (each
// count found through the lists' table) a twentieth.
//
// load6: core 11, the build of 9622652 (before) and this one one after the
// other six times, three repetitions each, the median of the six rounds'
// least (and the least of all); two such runs, the machine busy with other
// builds (load 7-10 on 15 cores), so every figure moves by a fifth:
//                          the hero alone   4000 blocks, 1000 charas   200000 blocks, 5000 charas
//   raw read               0.004-0.005 ms   0.019-0.021 ms             1.0-1.3 ms
//   for play, before       0.071-0.074 ms   0.200-0.281 ms             6.2-7.1 ms (min 5.1-6.0)
//   for play, now          0.063-0.067 ms   0.202-0.225 ms             4.9-5.6 ms (min 4.3-4.9)
//   record read, before    0.017 ms         0.170-0.190 ms             5.8-6.1 ms (min 5.2-5.4)
//   record read, now       0.016-0.017 ms   0.160-0.166 ms             5.0-5.4 ms (min 4.4-4.5)
// Counted (callgrind, cStageData::Load of the large stage read once into
// empty lists): 83.3 M instructions before, 69.1 M now.
// Two changes. The file's bytes and a large placed list are in 2 MiB pages
// (advised before anything touches them, so the first load's faults make
// large pages and later loads reuse them): in 4 KiB pages every 4 KiB
// walked missed the address translation, and in this virtual machine each
// miss walks two page tables. A loop that reads 13 MB and writes 200,000
// 128-byte blocks took 1.7-2.1 ms in small pages and 1.1-1.5 ms in large
// ones. Then the usual placed block is read inline in the list's loop with
// one look at its counts in place (its record's offsets are constants), and
// its item check, inheritance test and version read are inline: the loop
// had become the larger cost, some 250 instructions a block at three or
// more a cycle. Tried and left out: fetching the file's bytes ahead as well
// as the blocks (no gain above the noise); building the block in registers
// and storing it without reading its lines first (a block's name, conditions
// and heap flags must be looked at before they are overwritten, and they
// lie on both lines; a loop that streams both lines without reading them
// was only a fifth faster than reading and writing them). Two more runs
// after merging main, the machine quieter (load 3-4): for play 5.16 ms
// before, 5.12 ms now (least 4.84 and 4.49), raw read 0.90-0.96 ms; and, the
// large stage alone, eight rounds: for play 5.74 ms before, 4.72 ms now
// (least 5.33 and 4.20), record read 5.62 and 4.61 ms, raw read 1.13-1.40 ms.
// The large stage for play against the same run's raw read is 3.7x to 5.7x
// (before 4.1x to 6.0x): within 4x only on some runs, not with margin. What
// is left is the kernel's copy of the file (a fifth of the load's samples,
// the raw read itself) and the blocks' loop (over half: some 190
// instructions a block, 36 of them the 18 members' copies, with no one stall
// standing out). The
// hero alone stays fixed cost (the loader thread's start and end, the open
// and check), as load4 found.
//
// load7: core 11, the build of 577bd28 and this one one after the other three
// times, the median of 5 each (the machine loaded 6-15 on 15 cores, so every
// figure moves by a fifth or more; the ranges are the three rounds'):
//                          the hero alone   4000 blocks, 1000 charas   200000 blocks, 5000 charas
//   raw read               0.006-0.007 ms   0.026-0.032 ms             1.33-1.54 ms
//   for play, 577bd28      0.093-0.110 ms   0.30-0.35 ms               7.95-9.02 ms
//   for play, now          0.093-0.107 ms   0.29-0.34 ms               6.45-9.05 ms
//   record read, 577bd28   0.024-0.026 ms   0.24-0.25 ms               6.58-7.86 ms
//   record read, now       0.024-0.026 ms   0.24-0.29 ms               5.86-7.34 ms
// Counted (callgrind, cStageData::Load of the large stage): a load into lists
// a load before had filled 37.99 M instructions before, 37.38 M now; the
// first load, which also makes the 200,000 blocks, 69.07 M and 68.82 M. The
// usual block's shape test and read are split in two, always inline, and its
// flag count is known to fit in place (the heap way of the flags' resize is
// gone from the loop). A first load spends some 125 instructions a block
// making it from the blank (the record's copy and its tables' adoption), a
// third of that load; left as is. Tried and left out: the large stage's
// blocks read in parts on the loader thread and up to two short-lived threads
// beside it, once the whole file is in memory (each part starting where its
// blocks lie when every block before has the first one's length, stopping at
// a block of another shape or length, the one-by-one read going on from the
// first stop, so that the list, every error and every cut file end as one
// thread leaves them). On this machine it lost: with three cores (taskset -c
// 11,5,6) the record read took 8.2-8.6 ms split against 6.5-7.5 ms on one
// thread, though the loader thread's own time fell from 6.1 to 3.6-4.1 ms.
// Timed inside: the two threads' first block ran 1.4-3 ms after the start
// (clone3 itself took 0.2-2 ms, waiting on the address space's lock while an
// ending thread gave its stack back), each part took 1.5-2.3 ms for a third
// of the blocks that one thread reads in ~3 ms, and the last join came 1.4 ms
// after the last part ended, also with stacks of the program's own. A read
// that loses where it was measured and runs nowhere else is not kept. Neither
// stage reaches 4x: the large one is 4.3-6.8x the same run's raw read (the
// kernel's copy ~1.4 ms of it, the blocks' loop ~57%), the small ones are the
// fixed cost load4 found (the loader thread's start and end, the open and
// check, ~0.07 ms), which the loader's required thread keeps.
//
// load8: core 11, the build of 1ea4f07 and this one one after the other four
// times, five repetitions each, the least of all and the median of the four
// rounds' medians (the machine loaded 5-8 on 15 cores, so that the raw read
// of the large stage took 1.0-1.4 ms rather than the 0.6 ms of a quiet one):
//                          the hero alone   4000 blocks, 1000 charas   200000 blocks, 5000 charas
//   raw read               0.001-0.002 ms   0.013-0.014 ms             0.99-1.14 ms
//   for play, 1ea4f07      0.029 / 0.033 ms 0.147 / 0.174 ms           4.13 / 5.10 ms (4.2x / 4.7x)
//   for play, now          0.015 / 0.016 ms 0.099 / 0.111 ms (7.6x)    2.85 / 3.55 ms (2.8x / 3.1x)
//   record read, 1ea4f07   0.008 / 0.011 ms 0.110 / 0.128 ms           3.80 / 4.14 ms
//   record read, now       0.008 / 0.009 ms 0.088 / 0.095 ms           2.91 / 3.52 ms
// Counted (callgrind, cStageData::Load of the large stage): a load into lists
// a load before had filled 38.19 M instructions before, 28.92 M now (some
// 145 a placed block, was 190); the first load 69.27 M and 70.26 M. Three
// changes. The loader thread is started once and kept: a load posts it the
// read and it waits in its queue for the next one; a quit or its Exit (the
// close, and the program's end, whose hook only posts the quit and joins,
// since the ending thread's own messages are gone by then) ends it, and the
// next load starts another. That takes the clone, the join and a new
// thread's first steps out of every load (the hero alone 0.029 to 0.015 ms;
// the medium shape for play gained some 0.02 ms more than its record read
// did, not looked into). The caller takes the loader's wake-up only once a flag says it
// has been posted, so none is left in its queue, and a thread's Exit now
// sees the thread end at once rather than after a whole millisecond, since
// ending a waiting loader is part of every close. Then the usual placed
// block read into a list a load before filled has a loop of its own between
// the list's quit checks, the shape, the place in the file and the count
// held in locals: the blocks' byte-wide stores may alias anything, so the
// shared loop loaded the file's place and bounds, the shape and the count
// again after every block. It is flattened: with the read in two loops the
// flags' resize and the palette check went out of line and the loop first
// cost ten instructions a block more than before. Last, that loop fetches
// the file's bytes 512 bytes ahead: the first look at a block's bytes was
// its largest stall (an eighth of its samples); some 10% of the record read
// (1024 and 2048 bytes ahead gained less). Tried and left out: mapping the
// file instead of reading it (a file cut by another program while mapped
// would end the player with a signal where the read now fails it); reading
// the file in parts on the caller's thread while the loader parses what has
// come (every bounded read of the file would have to wait for its bytes);
// keeping the database counts a character's check looks up (some 60
// instructions a character, a twentieth of the medium shape); fetching the
// blocks 16 or 24 places ahead in their own loop instead of 6 (up to a
// sixth faster while other programs kept the memory busy, a little slower
// when it was quiet: left at 6). Where it
// stands: the large stage is within 4x of the same run's raw read on this
// loaded machine (2.7-3.8x round by round); on a quiet one, where the raw
// read is faster, it is not known to be. The small shapes are not: the hero
// alone is the open and check, the two hand-offs and a 0.008 ms record read;
// the medium shape is instructions, some 1.07 M a load, two fifths of them
// the 1,000 characters' reads and checks.
//
// Merged, on a quieter machine (load 2, core 13), 1ea4f07's build and main's
// taking turns four times, five repetitions each (least / median of the 20):
// the large stage for play 3.75 / 3.92 ms before, 2.72 / 3.06 ms after,
// against a raw read of 0.94-1.07 ms (2.9x either way); the medium shape
// 0.136 / 0.146 ms before, 0.095 / 0.101 ms after, against 0.0125-0.0142 ms
// (7.4-7.6x); the hero alone 0.027 / 0.029 ms before, 0.015 / 0.016 ms after,
// against 0.0014-0.0015 ms (some 10x).
//
// load9: core 11, the build of c073384 and this one one after the other
// three times, three repetitions each, least / median of the nine (the
// machine loaded 3-5 on 15 cores):
//                          4000 blocks, 1000 charas   200000 blocks, 5000 charas
//   raw read (both runs)   0.013 / 0.013-0.014 ms     0.93-0.96 / 0.96-1.11 ms
//   for play, c073384      0.093 / 0.097 ms (7.5x)    2.74 / 2.78 ms
//   for play, now          0.084 / 0.090 ms (6.8x)    2.50 / 2.58 ms
//   record read, c073384   0.086 / 0.087 ms           2.71 / 2.74 ms
//   record read, now       0.079 / 0.080 ms           2.55 / 2.72 ms
// Counted (callgrind, cStageData::Load of the medium shape, two runs of
// different lengths solved for one load): a load into lists a load before
// filled 1.086 M instructions before, 0.914 M now; the first load 2.30 M and
// 2.23 M. The placed blocks' loop went from some 130 instructions a block to
// some 85. Its run now goes on across the list's quit checks (it makes the
// check of every 64th block itself, so that block no longer takes the
// one-by-one way), a block's shape is one look at its counts with no test
// of the bytes left (the loop stops where a block's longest usual shape
// would reach the file's end; the last few take the one-by-one way), and the
// fetches ahead are made without a test of their place, since a fetch past
// either end does nothing. A block's members are declared so that runs of
// them lie as the file stores them: its 14 own members are copied in five
// pieces, each a move or two, where they were copied one by one (36
// instructions a block before, 18 with the head's four now); the usual
// shape is taken only where a probe finds the members where the pieces put
// them. The path's depth and the file version's answer for the shot
// pictures' upgrade are found once a run, and a block with no source
// palette and a picture, nearly every one, skips the upgrade, inheritance
// and check, which leave such a block as it is. Left as found: the flags'
// resize still tests the length twice before the fixed 11-byte copy, and
// some of the run's values are kept on the stack for want of registers.
// The medium shape is still instructions: the 1,000 characters are now the
// larger part (their reads some 15.6 M of the run's 60.7 M counted, their
// checks and the databases' counts some 7.4 M more), which this work left to
// the characters' own read.
//
// load10: core 9, the build of c073384 and this one one after the other four
// times, five repetitions each, the least / median of the 20, two such runs
// (the medium shape; two rounds of the other two moved only within their
// noise):
//                          4000 blocks, 1000 charas
//   raw read               0.013 ms
//   for play, c073384      0.094 / 0.096 ms, 0.096 / 0.099 ms (7.2-7.6x)
//   for play, now          0.081 / 0.084 ms, 0.083 / 0.087 ms (6.2-6.7x)
//   record read, c073384   0.084 / 0.086 ms, 0.085 / 0.089 ms
//   record read, now       0.073 / 0.075 ms, 0.073 / 0.077 ms
// (the first run's "now" is the build before the inline inheritance below).
// Counted (callgrind, cStageData::Load of the medium shape into lists a load
// before filled, two runs of different lengths taken apart so that the first
// load drops out): 1.086 M instructions a load before, 0.858 M now. The
// placed characters took some 495 a character: their read 240 and its call
// 39, their check 77 and its four database counts 60 (a call and a table's
// call each), the dropped-flow pass over an empty list 19, the flags' copy
// by call 11, the palette check after the load 11, and the list's loop
// around them; now some 280. A character of the usual shape read into a list
// a load before filled takes the loop the usual blocks have, its shape's test
// and read inline: the member count, the name's length, the cell, the
// carried item, the flags and the two empty lists are looked at in the
// file's bytes, as the general read's test looks at them (the same inline
// test and read serve the one-by-one way: with the list's own loop kept from
// the characters, a load counts 0.870 M, so the loop itself saves only some
// 12 instructions a character). Its stored members
// are copied through a copy of their 82 bytes on the stack, which no store to
// the record can change, so that the compiler copies the members that lie
// side by side in both together: copied straight from the file's bytes
// (which a byte stored into the record might alias) the read took some 45
// instructions more. The 37 flags are three 16-byte copies that may overlap,
// a database count is inline (the list's length, no table and no call), the
// inheritance is inline up to its test for a source, and the dropped-flow
// pass and the checks of conditions and flows run only for a character that
// has some. Not done: keeping the four counts for the whole list (inline,
// each is now two loads and a multiply); declaring the character's members
// so that more of them lie as the file stores them (the copy of the members
// is still the largest part of the read). The medium shape stays some 6.5x
// its raw read: the 4,000 blocks' loop (some 130 instructions a block, 0.52 M
// of the 0.86 M) is now the larger part of it, the characters 0.28 M.
//
// chara12: core 9, the build of f1b87b2 and this one one after the other four
// times, five repetitions each, the least / median of the 20 (the machine
// quiet):
//                          the hero alone      4000 blocks, 1000 charas   200000 blocks, 5000 charas
//   raw read (both runs)   0.0011 ms           0.0100 / 0.0101 ms         0.86-0.87 / 0.90-0.95 ms
//   for play, f1b87b2      0.0116 / 0.0120 ms  0.0584 / 0.0608 ms (6.0x)  2.06 / 2.47 ms
//   for play, now          0.0116 / 0.0117 ms  0.0517 / 0.0538 ms (5.3x)  2.02 / 2.21 ms
//   record read, f1b87b2   0.0060 / 0.0060 ms  0.0502 / 0.0525 ms         2.04 / 2.23 ms
//   record read, now       0.0060 / 0.0061 ms  0.0440 / 0.0448 ms         2.01 / 2.04 ms
// Counted (callgrind, cStageData::Load of the medium shape into lists a load
// before filled, two runs of different lengths taken apart): 0.692 M
// instructions a load before, 0.571 M now, the placed characters some 265
// instructions each before and some 144 now (the blocks' loop is as it was,
// 0.348 M). Before, the characters' part was cStageData::Load's own 0.209 M
// (the read inline there), cCharaData::Validate 0.064 M, the flags' resize
// out of line 0.017 M and the check after the load 0.017 M; now it is all
// inline in cStageData::Load's own 0.186 M, and the check after the load
// takes 0.0003 M. The character's members were already declared nearly as
// the file stores them: with the first of them a byte on, they lie in six
// runs, each copied as one constant-size piece straight from the file's bytes
// (the head's four one by one), where the copy through 82 bytes on the stack
// took some 66 instructions; a probe takes the usual shape only where every
// member lies where the pieces put it (0.692 M to 0.605 M with the next two).
// The flags' length is tested inline, and a character's own 37 over a list
// that held 37 are three fixed 16-byte copies (a constant 37-byte copy came
// out as 43 instructions). The database counts the checks compare against
// are found once a load, when it begins (the databases do not change while a
// stage is read), and the usual character's picture, size and four
// references are one test, the repair out of line; without a source palette
// the read skips the inheritance and the palette and list checks, which
// leave such a character as it is. The shape test looks at the name's count
// and length, and at the condition and flow counts, as two 8-byte words
// (0.594 M; the one test as a chain of branches rather than of ands, 0.591 M).
// Last, a placed character's palette references (its commands')
// are checked as it is read where all three palettes already hold two
// entries, the counts the check after the load would publish published
// before the read, so that check starts after the characters read (0.591 M
// to 0.571 M). Tried and left out: the pieces rounded up to 8 or 16 bytes
// (some 8 instructions less), since every gap between them is a byte no
// member holds and the probe would have to know every member of the class
// to allow writes there; the list's own loop for the characters (its shape
// test and constants are the blocks'). What is left around each character is
// mostly the list's loop, its fetch ahead and the head word's read (some 40
// instructions), and the probe character that UsualShape builds every list
// every load (some 1,200 a load).
//
// fixed12: what every load costs whatever the stage holds. Core 5, the
// build of f1b87b2 and this one one after the other, five repetitions each,
// least / median; two rounds on a quiet machine (load 1-2) and four on a
// busier one (load 3):
//                          the hero alone              4000 blocks, 1000 charas
//   raw read (both)        0.0011 / 0.0011 ms          0.0099-0.0101 / 0.0100 ms
//   for play, f1b87b2      0.0116 / 0.0117 ms          0.058 / 0.059 ms (5.9x)
//   for play, now          0.0056 / 0.0056 ms          0.051 / 0.052 ms (5.1x)
//   record read, f1b87b2   0.0060 / 0.0060 ms          0.050 / 0.051 ms
//   record read, now       0.0021 / 0.0022 ms          0.045 / 0.045 ms
//   busier: for play       0.0159 / 0.0172 -> 0.0077 / 0.0085 ms, 0.077 / 0.088 -> 0.072 / 0.079 ms
//   busier: record read    0.0081 / 0.0093 -> 0.0030 / 0.0033 ms, 0.066 / 0.077 -> 0.063 / 0.072 ms
// (the large stage moved only within its noise: for play 2.83 ms before,
// 2.77 ms now, median of 15, its raw read 1.09 ms). Counted (callgrind,
// cStageData::Load into lists a load before filled, two runs of different
// lengths solved for one load): the hero alone 33.0 K instructions before,
// 8.5 K now; the medium shape 0.692 M and 0.662 M. A load for play made
// some 4.5 context switches, now 2.2. Seven changes. A wake-up is given once
// the one message lock is let go (a thread woken while the waker held it ran
// only to block on the lock and switch back), and the loader's answer is a
// flag and a wake, with nothing queued: the caller's wait looks at the flag
// under the lock the wake takes, so the WM_NULL it took out of its queue
// again and the spin until that was posted are gone. The blanks each list
// reader built every load (a placed character's some 1,220 instructions and
// heap blocks, a palette entry's blank and its reset, a command's, a
// background's) and each kind's usual shape (a probe record and, for blocks,
// the layout check) are kept per thread with the record version, file
// version and plans setting they were made for, and made again when any of
// those differs. A palette list keeps its entries: one of the usual shape is
// read as a placed one is (every value read or reset), any other is set to
// the blank and loaded; before, the list freed its entries and copied a new
// blank into each. A reset of a planned record zeroes the plan's pieces, and
// a copy of its values (the settings kept for restarts) copies them, where
// both went member by member. The path: a plain ASCII path that exists as
// written is what the component-by-component lookup finds (each leading
// part exists under its own name), so it is looked at once, or for a read
// opened as written with the folder test on the open file; ASCII text skips
// the converter; a thread's quit flag is read without the lock (asked three
// times a load and every 64 placements). Data files are read through
// streams without a buffer of their own (the stream's buffer cost a look at
// the file, an allocation and a read), and a stage file of up to 4 KiB is
// checked with one read of the whole of it. Tried and left out: checking the
// trailer on the loader after its read of the whole file (three system
// calls fewer), since the caller would then wait, and serve its messages,
// before a damaged file is reported, where it now reports it before any
// message is served. Left as found: the two context switches and the
// open, check and read's system calls are most of what the hero alone costs
// for play now (some 0.0034 ms over its record read); the palette items'
// reads (no usual shape of their own, some 1,000 instructions each) and the
// stage's own body are most of its 8.5 K; the medium shape's ratio is its
// record read's instructions.
//
// block12: core 11, the build of f1b87b2 and this one one after the other
// three times, five repetitions each, least / median of the 15 (the machine
// busy with other programs, so that every figure moves by a fifth or more):
//                          the hero alone   4000 blocks, 1000 charas   200000 blocks, 5000 charas
//   raw read               0.001-0.002 ms   0.014 / 0.015-0.017 ms     1.11-1.12 / 1.16-1.18 ms
//   for play, f1b87b2      0.016 / 0.019 ms 0.087 / 0.105 ms           3.07 / 3.56 ms
//   for play, now          0.017 / 0.018 ms 0.080 / 0.091 ms           2.99 / 3.13 ms
//   record read, f1b87b2   0.008 / 0.009 ms 0.073 / 0.079 ms           2.93 / 3.38 ms
//   record read, now       0.008 / 0.010 ms 0.067 / 0.073 ms           2.79 / 2.93 ms
// (an earlier round on a quieter machine, four times each way, the build
// one compare a block before its last form: the medium shape's record read
// 0.051 / 0.052 ms before and 0.049 / 0.0505 ms after, for play 0.058 /
// 0.0585 ms and 0.056 / 0.057 ms, against a raw read of 0.010 ms; the other
// two shapes within their noise). Counted (callgrind,
// cStageData::Load of the medium shape into lists a load before filled, two
// runs of different lengths taken apart): 0.692 M instructions a load
// before, 0.568 M now; the placed blocks 0.346 M before (some 86 a block),
// 0.242 M now (some 60). Nearly every placed block, one of the usual shape
// with its own eleven flags, no source palette, a picture and no item
// reference, read over an element whose name, flags and conditions are as
// the read leaves them, needs nothing after its copies: FinishLoad leaves
// it as it is, and so does the item check. Such blocks are read by a loop
// of their own that calls nothing and is out of line, so that the file's
// place, the stretch's end, the path and its depth stay in registers (in
// the list's run, which calls FinishLoad, the check, the flags' resize and
// the quit check, the file's start, the member count, the path, its depth,
// the stretch's and the bytes' ends and two answers were kept on the stack
// and loaded for every block); the tests of the source, picture and
// item look at the values just copied, in the registers that copied them.
// Any other block stops that loop and is read by the run as before (what
// the loop had copied of it is copied again). The shape's test is one
// compare per count where it lies, the flag and condition counts in one,
// the member count against cStoredBlock's (the usual shape's fixed copy
// requires that count already). The run makes the quit check once at each
// 64th element instead of testing every index, and tests the file's end
// once for each stretch of elements that must all start inside it (the
// bytes left over the longest usual shape) instead of at every element; it
// knows the shot pictures' upgrade for the whole list (a loop for either
// answer) and the flags' resize is out of line. Per plain block some 59
// instructions are left: the shape 10, the head and the stored members 18
// (as before), the path and depth 2, the cell 4, the flags 4 and their
// length 2, the name and conditions 5, the source, picture and item 7, the
// fetches ahead 3, the loop 4. The characters' read came out some 20
// instructions a character cheaper as well (the compiler now inlines their
// flags' resize), which this work did not aim at and may not last. Tried
// and left out: declaring the block's members in another order (found by a
// search over the orders that pack) so that the latch and the 14 members
// go in five copies instead of six, one of them 16 bytes: the compiler made
// those two 8-byte copies and took the tests' values out of the copies'
// registers with shifts, 63 instructions a block against 59; the name,
// conditions and flags' length held known from the last load (the list is
// open to any change between loads, which would have to drop such an
// answer); two of the three fetches ahead, each left out in turn (a block's
// second line, the file's bytes): two timed runs had the build without the
// file's fetch some 8-10% faster on the medium and large stages, a third had
// it 3-9% slower on the large one, in timings that moved by a third, so the
// fetches stay as load8 measured them. The medium shape is still some 5x its raw
// read (for play nearly 6x): of its 0.57 M instructions the characters take
// 0.27 M (their read and the databases' checks), the blocks 0.24 M and the
// rest of the load 0.06 M.
//
// fixed13: what a load for play costs around the record read. Core 5, the
// build of 5f5ab8d and this one one after the other five times, five
// repetitions each, least / median of the 25, two such runs (the machine
// busier in the second):
//                          the hero alone              4000 blocks, 1000 charas
//   raw read (both)        0.0014-0.0016 / 0.0016-0.0018 ms   0.013-0.014 / 0.013-0.017 ms
//   for play, 5f5ab8d      0.0071-0.0072 / 0.0079-0.0081 ms   0.059-0.064 / 0.067-0.070 ms
//   for play, now          0.0054-0.0059 / 0.0063-0.0064 ms   0.058-0.064 / 0.062-0.070 ms
//   record read, 5f5ab8d   0.0028-0.0031 / 0.0032-0.0034 ms   0.052-0.053 / 0.058-0.061 ms
//   record read, now       0.0026-0.0029 / 0.0030-0.0034 ms   0.050-0.055 / 0.054-0.061 ms
// (the medium shape for play moved within its noise there; three runs of a
// second each, one after the other, gave 0.066-0.068 ms before and
// 0.061-0.066 ms now). Counted (callgrind, the hero alone for play, the
// caller's LoadStageForPlay and the loader's thread together, per load):
// 21.3 K instructions before, 15.7 K now; the caller's part 10.0 K and
// 6.1 K, the loader's outside the record read 2.9 K and 1.2 K, the record
// read itself 8.3 K either way. System calls a load for play (strace -f):
// futex 6, read 2, newfstatat 3, pread64 2, openat, close and getcwd one
// each before; now futex 4 at most, and read, newfstatat, openat, close and
// getcwd one each. Context switches stay two a load (perf stat; the loader
// on the caller's core: its wake-up and the caller's). Four changes. A
// thread's wait sleeps on its queue's change count itself (a futex word the
// wakers bump under the message lock, with a flag that the thread sleeps, so
// that only the first waker makes the wake call): a condition variable's
// waiter took the lock back on waking marked contended, and its unlock made
// a wake call of its own, two of the six futex calls. A stage file of up to
// 1 MiB is read whole by the caller, through the descriptor the open's
// status came with, into bytes kept from load to load, and checked in
// memory; the loader reads the stage from those very bytes and opens no
// file, so a file changed between the check and the read can no longer
// split them. A larger file is checked through its head and last word and
// read by the loader as before, so that the caller serves its messages
// during the long read; its size is no longer looked up again by the check.
// Every data file is read through its descriptor, one read(2) into room for
// the file and a byte more, which comes back short at a regular file's end
// (the stream's read asked again and got nothing, every time); a read that
// fills the room, a file grown since its size was taken, goes on, and a
// stream that is not a regular file is read until a read gives nothing.
// MakeRelativePathStr walks the components of the directory and the path
// in place (5.3 K instructions a load to 1.5 K: it made a list of strings
// of each), the directory is asked into a buffer on the stack rather than a
// zero-filled 4 KiB heap block, and a plain path is joined name by name into
// room made once. Tried and left out: keeping the current directory in the
// os layer, dropped by the program's own change of it: the harness and the
// tests change it with chdir behind that layer's back, and nothing short of
// asking again tells that it moved; a stage named by a relative path, as the
// game's are, does not ask for it at all, and an absolute one (the bench's)
// pays one system call and some 400 instructions. Left as found: the open is
// still a stream (its fopen, setvbuf and fclose some 1,000 instructions a
// load), since a memory file stands in for a path only as a stream; the
// settings' copy (some 950). What is left of the hero alone for play over
// its record read is the two context switches, the futex calls and the
// five other system calls; the medium shape's ratio is its record read.
//
// chara13: core 9, the build of 5f5ab8d and this one one after the other
// four times, five repetitions each, least / median of the 20 (the machine
// busy with other builds, so that the raw read was slower than on a quiet
// one):
//                          the hero alone      4000 blocks, 1000 charas   200000 blocks, 5000 charas
//   raw read (both runs)   0.0016 / 0.0018 ms  0.0150-0.0154 / 0.0168 ms  1.12-1.13 / 1.24-1.25 ms
//   for play, 5f5ab8d      0.0080 / 0.0090 ms  0.0700 / 0.0788 ms (4.7x)  2.99 / 3.20 ms
//   for play, now          0.0075 / 0.0081 ms  0.0600 / 0.0655 ms (3.9x)  2.72 / 3.03 ms
//   record read, 5f5ab8d   0.0031 / 0.0037 ms  0.0564 / 0.0628 ms         2.88 / 3.11 ms
//   record read, now       0.0030 / 0.0035 ms  0.0518 / 0.0602 ms         2.69 / 3.03 ms
// Counted (callgrind, cStageData::Load of the medium shape into lists a load
// before filled, two runs of different lengths taken apart): 0.458 M
// instructions a load before, 0.345 M now; a placed character some 207
// before (its read out of line 148, the list's loop and the head word's read
// around it 59) and some 94 now; the blocks' loop is as it was (0.237 M).
// The hero alone counts 8,336 before and 8,394 now (the list's loop with a
// run, for its one character). Nearly every placed character, one of the
// usual shape with a character's own 37 flags, no source palette, and its
// picture, size and four database references as the check leaves them, read
// over an element whose name, conditions and flows are empty and whose
// flags have its own count, needs nothing after its copies: no upgrade runs
// at the current version, there is nothing to inherit and no palette
// reference to check, the check of its values leaves it as it is, and the
// list's check of its commands finds none. Such characters are read by a
// loop of their own, out of line and calling nothing (the file's place, the
// stretch's end, the path, its depth and a copy of the load's three database
// counts kept in registers or its own frame), as the blocks' are; the run
// around it makes the quit check before every 64th element as the list's
// loop does, and tests the file's end once for each stretch of characters
// that must all start inside it (the bytes left over a plain character's
// 155). Anything else ends the run: that character is read by the list's
// loop the general way over the same bytes, and the run takes up again after
// it. The loop's tests look at the file's bytes before anything is stored,
// so a character it hands back is left as it was, and they are the general
// read's own (the shape's counts, the check's one test of the values). Per
// plain character the loop is some 93 instructions: the shape 10 (the member
// count, then the string, flag and list counts in one test), the element's
// name, conditions, flows and flag length 10, the source palette, picture
// kind, size and four references 18, the head and the six pieces 31, the
// path and depth 2, the cell and the carried item 6, the flags 7, the
// fetches ahead 5 and the loop 4. The pieces' copy had gone out of line, a
// call for every character, until its index-sequence lambda was made always
// inline (the blocks' loop comes out instruction for instruction as before).
// Tried and left out: the run's setup out of line (the hero alone the same,
// the medium shape some 100 instructions more); a list's last character
// alone sent the list's way (20 instructions fewer on the hero alone, nothing
// elsewhere); the four references compared as 16-bit values against the
// counts bounded to 32768, one compare apiece where they lie (the compiler
// kept the bounds in the loop's frame and took the two character effects'
// tests as one through a conditional move: the same 93). Not done: the
// pieces rounded over the gaps between them (chara12's reason), the head's
// three moves as one rotate. The plan tests' description of a character now holds
// its carried item, which no plan test compared before. The medium shape is
// now some 4x its raw read for play on this busy machine (the record read's
// 0.345 M instructions: the blocks 0.237 M, the characters 0.094 M, the rest
// of the load 0.014 M), so the fixed cost around the read decides the margin.
//
// block13: core 11, the build of 5f5ab8d and this one one after the other
// four times, five repetitions each, least / median of the 20; two such
// runs, the first on a busy machine (load 8-10 on 15 cores), the second on
// a quieter one (load 4), whose figures these are:
//                          the hero alone   4000 blocks, 1000 charas   200000 blocks, 5000 charas
//   raw read (both runs)   0.001-0.002 ms   0.013 / 0.014 ms           1.01 / 1.07-1.08 ms
//   for play, 5f5ab8d      0.007 / 0.008 ms 0.059 / 0.062 ms (4.4x)    2.64 / 2.96 ms
//   for play, now          0.007 / 0.008 ms 0.054 / 0.058 ms (4.1x)    2.63 / 3.08 ms
//   record read, 5f5ab8d   0.003 / 0.003 ms 0.049 / 0.0545 ms          2.50 / 2.69 ms
//   record read, now       0.003 / 0.003 ms 0.048 / 0.051 ms           2.44 / 2.66 ms
// (on the busy machine the medium shape for play was 0.067 / 0.078 ms
// before and 0.059 / 0.071 ms now, its record read 0.052 / 0.057 and 0.054
// / 0.063 ms; the large stage moved by a tenth either way from run to run).
// Counted (callgrind, cStageData::Load of the medium shape into lists a
// load before filled, two runs of different lengths taken apart): 0.458 M
// instructions a load before, 0.429 M now; the plain blocks' loop 0.237 M
// (some 59 a block) before, 0.207 M (some 52) now, the rest as it was. Four
// changes. The loop reads four blocks a turn: its steps and its test once a
// turn, the two lines of each of the blocks six to nine places on fetched
// at the turn's start, the file's bytes two fetches a turn (one for each 130 bytes, where
// it was one for each 65). A block's own members are declared in another
// order, found by a search over every order that packs and every sequence
// of up to four copies (each of 1, 2, 4, 8 or 16 bytes, the later over the
// earlier): they are copied in four pieces, one of them a 16-byte move,
// where they took five (no order lets three copies do it, nor four with the
// latch among them). The source, picture and item tests look at
// the file's bytes before anything is written, so that the source palette
// is stored as the 0 it was found to be and the 16-byte piece stays one move
// (tested on the copied values, the compiler made it two 8-byte moves and
// took the item palette out of one with shifts: some 59 a block again). The
// name's length and the conditions' extent left by the last load are one
// test (their sum must be 0), and the 11 flags, the condition count after
// them and four bytes more are one 16-byte copy over the flags held in place
// and their length, the length then stored as 11. Per plain block some 52
// instructions are left: the shape 10, the source, picture and item 8, the
// element's name, conditions and flags 6, the head's four copies and the
// four pieces 15 (the source palette a constant store), the path and depth 2,
// the cell 4, the flags 3, the fetches 2.5 and the loop 1. Tried and left
// out: the shape and plain tests as masked 16-byte compares in SSE2 (each
// window a load, a mask or a subtraction, a compare and an and into the
// others, then a mask move, a compare and a branch: counted at 13-15 for
// the six counts against 12 compares and branches); the source palette,
// condition settings, depth and cell built into one 8-byte store (the
// record holds the condition mode before the source entry, the file after,
// so the shuffle costs more shifts than it saves stores); a byte shuffle
// (SSSE3) or AVX2 behind a test of the processor, which might take the
// block to some 45 but was not tried in the time. The medium shape for play
// is now some 4.1x its raw read on a quiet machine, not yet 4x with margin.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "project/stage_data.h"
#include "project/stage_load.h"

namespace {

// One stage file per shape, written once into a folder of its own.
class StageFiles {
 public:
  StageFiles() {
    char pattern[] = "/tmp/kv_stage_bench_XXXXXX";
    if (char* dir = mkdtemp(pattern)) dir_ = dir;
  }
  ~StageFiles() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // A 1000 x 200 stage with `blocks` placed blocks and `charas` placed
  // characters (the first of them the hero).
  const std::string& Get(int blocks, int charas) {
    auto key = std::make_pair(blocks, charas);
    auto it = files_.find(key);
    if (it != files_.end()) return it->second;
    std::string path = dir_ + "/big_" + std::to_string(blocks) + "_" + std::to_string(charas) + ".stg4_001";
    auto stage = std::make_unique<cStageData>();
    stage->m_nWidth = 1000;
    stage->m_nHeight = 200;
    stage->m_BlockPalette.resize(8);
    for (size_t i = 1; i < stage->m_BlockPalette.size(); ++i)
      stage->m_BlockPalette[i].m_nPictureIndex = static_cast<int16_t>(i);
    stage->m_BlockPlacements.resize(static_cast<size_t>(blocks));
    for (int i = 0; i < blocks; ++i) {
      cBlockData& b = stage->m_BlockPlacements[static_cast<size_t>(i)];
      b.m_nPictureIndex = static_cast<int16_t>(1 + i % 7);
      b.m_nCellX = static_cast<int16_t>(i % 1000);
      b.m_nCellY = static_cast<int16_t>(i / 1000 % 200);
    }
    stage->m_CharaPlacements.resize(static_cast<size_t>(charas));
    for (int i = 0; i < charas; ++i) {
      cCharaData& c = stage->m_CharaPlacements[static_cast<size_t>(i)];
      c.m_nPictureIndex = 1;
      c.m_nRole = i == 0 ? 0 : 1;
      c.m_nCellX = static_cast<int16_t>(i % 1000);
      c.m_nCellY = static_cast<int16_t>(i / 1000 % 200);
    }
    stage->SaveFile(path);
    return files_.emplace(key, path).first->second;
  }

 private:
  std::string dir_;
  std::map<std::pair<int, int>, std::string> files_;
};

StageFiles& Files() {
  static StageFiles files;
  return files;
}

int64_t FileSize(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

void BM_LoadStageForPlay(benchmark::State& state) {
  const std::string& path = Files().Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    int ok = LoadStageForPlay(path, 0, &g_StageDataCopy);
    if (!ok) state.SkipWithError("the stage did not load");
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// The same read on this thread, without the loader thread and the checks
// around it.
void BM_StageRecordLoad(benchmark::State& state) {
  const std::string& path = Files().Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    bool ok = g_StageData.LoadFile(path);
    if (!ok) state.SkipWithError("the stage did not load");
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// The same read with every record registering for itself, as before the
// records had copy plans.
void BM_StageRecordLoadRegistering(benchmark::State& state) {
  record_plan::g_bUsePlans = false;
  BM_StageRecordLoad(state);
  record_plan::g_bUsePlans = true;
}

void BM_RawRead(benchmark::State& state) {
  const std::string& path = Files().Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<char> buffer(static_cast<size_t>(FileSize(path)));
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      state.SkipWithError("the stage file did not open");
      break;
    }
    size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(got);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// The hero alone (what every load costs whatever the stage holds), 5,000
// placements on a 1000 x 200 stage, and the same stage with every cell filled.
#define KV_STAGE_SHAPES \
  ->Args({0, 1})->Args({4000, 1000})->Args({200000, 5000})->Unit(benchmark::kMillisecond)
// The loader runs on its own thread: wall-clock time is what counts.
BENCHMARK(BM_LoadStageForPlay) KV_STAGE_SHAPES->UseRealTime();
BENCHMARK(BM_StageRecordLoad) KV_STAGE_SHAPES;
BENCHMARK(BM_StageRecordLoadRegistering) KV_STAGE_SHAPES;
BENCHMARK(BM_RawRead) KV_STAGE_SHAPES;

}  // namespace
