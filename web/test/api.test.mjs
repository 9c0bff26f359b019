// The JavaScript API under Node: what it answers for good files, damaged
// files, values the format cannot hold, and the conversions the page uses.
// STASHBOX_WEB_DIR names the build's web/ folder; STASHBOX_NATIVE_BUILD, the
// Linux build, whose command the diff is held to (skipped without it).
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const webDir = process.env.STASHBOX_WEB_DIR;
const { default: createStashbox } = await import(pathToFileURL(`${webDir}/stashbox.mjs`).href);
const sb = await createStashbox();

const hex = (bytes) => Buffer.from(bytes).toString('hex');

// [#a: 1, #b: "x"], the worked example of the format.
const example =
  '0001000400000030000000020000000a000200000002000000000001000000010000000200010000000300000002780000026100000262' +
  '00';

test('save writes the bytes of the format and load reads them back as the command prints them', () => {
  const json = '{"proplist":[[{"symbol":"a"},1],[{"symbol":"b"},"x"]]}';
  const bytes = sb.save(json);
  assert.ok(bytes instanceof Uint8Array);
  assert.equal(hex(bytes), example);
  assert.equal(sb.load(bytes), `${json}\n`);
});

test('values of every kind come back with their kind and every bit', () => {
  const cases = [
    'null',
    '0',
    '-2147483648',
    '1.0',
    '-0.0',
    '5e-324',
    '1.7976931348623157e+308',
    '{"float":"inf"}',
    '{"bits":"7ff4000000000001","float":"nan"}',  // keys in order, as the command prints them
    '"café € ÿ"',
    '{"symbol":"Zoë"}',
    '{"point":[-2147483648,2147483647]}',
    '{"rect":[1,2,3,4]}',
    '[[],{"proplist":[]},[[1]]]',
    '{"proplist":[[1,{"symbol":"one"}],["k",[null]],[1.5,"f"]]}',
    '{"bytes":"0a0b","type":5}',
    '{"bytes":"00000000ffffffff","type":11}',
    '{"bytes":"8000000000000000","type":19}',
  ];
  for (const json of cases) {
    assert.equal(sb.load(sb.save(json)), `${json}\n`, json);
  }
});

test('a damaged file throws the module code, its message and where the damage lies', () => {
  const bytes = Buffer.from(example, 'hex');
  const cases = [
    { bytes: bytes.subarray(0, 40), code: 6005, offset: 4 },  // the table's position, past the end
    { bytes: Buffer.concat([Buffer.from([0, 2]), bytes.subarray(2)]), code: 7000, offset: 0 },
    { bytes: new Uint8Array(0), code: 5004, offset: 0 },
  ];
  for (const c of cases) {
    assert.throws(() => sb.load(new Uint8Array(c.bytes)), (error) => {
      assert.equal(error.code, c.code);
      assert.equal(error.message, sb.message(c.code));
      assert.equal(error.offset, c.offset);
      assert.equal(error.kind, 'damaged');
      assert.equal(typeof error.what, 'string');
      return true;
    });
  }
});

test('a value beyond the format is refused with 5002 and the limit it breaks', () => {
  const cases = [
    { json: `{"symbol":"${'n'.repeat(70)}"}`, limit: 'a symbol name of 70 characters, at most 62' },
    { json: `[${'0,'.repeat(65535)}0]`, limit: 'a list of 65536 entries, at most 65,535' },
    { json: `${'['.repeat(1001)}${']'.repeat(1001)}`, limit: 'lists nested 1001 or more levels deep, at most 1,000' },
  ];
  for (const c of cases) {
    assert.throws(() => sb.save(c.json), (error) => {
      assert.equal(error.code, 5002);
      assert.equal(error.kind, 'limit');
      assert.equal(error.limit, c.limit);
      return true;
    });
  }
  assert.throws(() => sb.save('[true]'), { code: 'json', message: /at \/0: a JSON boolean has no Lingo kind/ });
  assert.throws(() => sb.save('[1,'), { code: 'json' });
});

test('explain answers the rows of the explainer, and the damage', () => {
  const rows = sb.explain(Buffer.from(example, 'hex'));
  assert.equal(rows.length, 11);
  assert.deepEqual(rows[4],
    { offset: 12, length: 6, meaning: 'property list, 2 pairs', depth: 1, record: true, kind: 'property list' });
  assert.deepEqual(rows[5],
    { offset: 18, length: 6, meaning: 'property: symbol #a (index 0)', depth: 2, record: true, kind: 'symbol' });
  assert.deepEqual(rows[10],
    { offset: 52, length: 4, meaning: 'symbol 1: length 2, #b', depth: 0, record: false, kind: '' });
  assert.equal(rows.summary, 'property list of 2 entries, 2 symbols, 56 bytes');
  assert.equal(rows.damage, undefined);
  const damaged = sb.explain(Buffer.from(example, 'hex').subarray(0, 40));
  assert.deepEqual(damaged.damage, {
    offset: 4,
    code: 6005,
    what: "the symbol table's position 48 lies past the end of the 40 bytes of the file",
  });
});

test('explain names every record\'s kind as the explainer\'s line does, codes the format has no value of too', () => {
  const file = sb.save(sb.valueTextToJson('[VOID, 1, #s, "t", media5(x"0a"), 1.5, [], point(1, 2), rect(1, 2, 3, 4), [:], '
    + 'pair11(1, 2), short12(-3), short16(4), short17(5), quad18(x"01020304"), double19(2.5), media20(x"0b")]'));
  const records = sb.explain(file).filter((row) => row.record);
  assert.equal(records.length, 18);
  for (const row of records) {
    assert.ok(row.kind !== '' && row.meaning.replace(/^property: /, '').startsWith(row.kind), `${row.kind}: ${row.meaning}`);
  }
  assert.deepEqual(records.slice(12, 15).map((row) => row.kind), ['short12', 'short16', 'short17']);
  // A record of code 13 holds the index of #unknown.
  const bytes = Buffer.from(file);
  const at = bytes.indexOf(Buffer.from('0000000c', 'hex'));
  bytes.writeUInt32BE(13, at);
  assert.equal(sb.explain(bytes).filter((row) => row.record)[12].kind, 'opaque');
});

test('explain\'s text of each byte is the character the module loads it as', () => {
  // A string of every byte from 0x20 up: length, bytes, its zero.
  const text = Buffer.from(Array.from({ length: 0xe0 }, (_, i) => 0x20 + i));
  const length = text.length + 1;
  const file = Buffer.concat([Buffer.from('00010004', 'hex'), u32(20 + length), u32(0), u32(3), u32(length), text,
    Buffer.from([0])]);
  const loaded = Array.from(JSON.parse(sb.load(file)));
  const { byteText } = sb.explain(file);
  assert.equal(byteText.length, 256);
  for (let byte = 0; byte < 256; ++byte) {
    const read = byte >= 0x20 ? loaded[byte - 0x20] : String.fromCharCode(byte);
    const control = read.codePointAt(0) < 0x20 || (read.codePointAt(0) >= 0x7f && read.codePointAt(0) < 0xa0);
    assert.equal(byteText[byte], control ? '.' : read, `byte ${byte.toString(16)}`);
  }
});

function u32(n) {
  const out = Buffer.alloc(4);
  out.writeUInt32BE(n);
  return out;
}

test('value text and JSON convert both ways, kinds kept', () => {
  assert.equal(sb.valueTextToJson('[#a: 1.0, #b: [1, "é"], #c: point(1, 2)]'),
    '{"proplist":[[{"symbol":"a"},1.0],[{"symbol":"b"},[1,"é"]],[{"symbol":"c"},{"point":[1,2]}]]}');
  assert.equal(sb.jsonToValueText('{"proplist":[[{"symbol":"a"},1.0]]}'), '[#a: 1.0]');
  assert.throws(() => sb.valueTextToJson('[1, '), { code: 'value-text' });
  assert.equal(sb.message(9002), 'file not found');
});

test('arguments that are no bytes are refused before the module sees them', () => {
  assert.throws(() => sb.load('not bytes'), TypeError);
  assert.throws(() => sb.explain([1, 2]), TypeError);
});

test('errors of the input carry their place as numbers: bytes from 0, lines and columns from 1', () => {
  const cases = [
    { call: () => sb.save('[1,'), code: 'json', offset: 3, line: 1, column: 4, message: /ends too early/ },
    { call: () => sb.save('[1,\n tru]'), code: 'json', offset: 8, line: 2, column: 5, message: /this is not JSON/ },
    { call: () => sb.save('["é", x]'), code: 'json', offset: 7, line: 1, column: 7, message: /this is not JSON/ },
    // JSON's grammar allows half a UTF-16 pair; it is no character.
    { call: () => sb.save('"\\ud800"'), code: 'json', offset: 7, line: 1, column: 8, message: /lone surrogate/ },
    { call: () => sb.save('["a\\udc00b"]'), code: 'json', message: /lone surrogate/ },
    { call: () => sb.jsonToValueText('{"x":'), code: 'json', offset: 5, line: 1, column: 6 },
    { call: () => sb.valueTextToJson('[1, é'), code: 'value-text', offset: 4, line: 1, column: 5 },
  ];
  for (const c of cases) {
    assert.throws(c.call, (error) => {
      assert.equal(error.code, c.code);
      assert.equal(error.kind, 'input');
      for (const key of ['offset', 'line', 'column']) {
        if (c[key] !== undefined) assert.equal(error[key], c[key], `${key} of ${error.message}`);
      }
      if (c.message) assert.match(error.message, c.message);
      return true;
    });
  }
  // A part that makes no Lingo value is named by its JSON pointer.
  assert.throws(() => sb.save('[1, [true]]'), (error) => {
    assert.equal(error.pointer, '/1/0');
    assert.equal(error.offset, undefined);
    return true;
  });
});

test('arguments of the wrong type throw a TypeError, result codes past 32 bits a RangeError', () => {
  const cases = [
    () => sb.save(undefined),
    () => sb.save({ proplist: [] }),
    () => sb.jsonToValueText(1),
    () => sb.valueTextToJson(null),
    () => sb.message('abc'),
    () => sb.message('5002'),
    () => sb.message(1.5),
    () => sb.message(undefined),
  ];
  for (const call of cases) assert.throws(call, TypeError, String(call));
  assert.throws(() => sb.message(2 ** 32 + 5002), RangeError);
  assert.throws(() => sb.message(-(2 ** 31) - 1), RangeError);
  assert.equal(sb.message(5002), sb.message(5002.0));
  assert.equal(typeof sb.message(-(2 ** 31)), 'string');
});

test('each file is loaded and saved on a host of its own: no spelling of a symbol carries over', () => {
  // The host keeps a symbol's first spelling; a file that spelled it
  // otherwise must not change how the next value's symbol is written.
  const upper = sb.save('{"symbol":"ZOE"}');
  assert.equal(sb.load(upper), '{"symbol":"ZOE"}\n');
  const lower = sb.save('{"symbol":"zoe"}');
  assert.equal(sb.load(lower), '{"symbol":"zoe"}\n');
  assert.ok(Buffer.from(lower).includes(Buffer.from('zoe')));
  // The same for the conversions between value text and JSON.
  assert.equal(sb.valueTextToJson('#Zoe'), '{"symbol":"Zoe"}');
  assert.equal(sb.jsonToValueText('{"symbol":"zoe"}'), '#zoe');
  assert.equal(sb.valueTextToJson('[#ZOE]'), '[{"symbol":"ZOE"}]');
});

test("explain's text of each byte gives back every character a saved text holds", () => {
  // Every character Windows-1252 defines above 0x7F: those of 0x80 to 0x9F
  // (five bytes there are undefined), then Latin-1's.
  let text = '€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ';
  for (let code = 0xa0; code <= 0xff; ++code) text += String.fromCharCode(code);
  const bytes = sb.save(JSON.stringify(text));
  // The file: the header (12 bytes), the string's type code and length (4
  // bytes each), its text.
  const stored = bytes.slice(20, 20 + text.length);
  const { byteText } = sb.explain(bytes);
  assert.equal(Array.from(stored, (byte) => byteText[byte]).join(''), text);
});

const nativeCommand = process.env.STASHBOX_NATIVE_BUILD && join(process.env.STASHBOX_NATIVE_BUILD, 'bin', 'stashbox');
const noNative = !nativeCommand || !existsSync(nativeCommand)
  ? 'STASHBOX_NATIVE_BUILD names no Linux build with bin/stashbox' : false;

test('diff answers the lines the command prints, in its order, and the same as data', { skip: noNative }, () => {
  const folder = mkdtempSync(join(tmpdir(), 'stashbox-api-diff-'));
  const run = (...args) => spawnSync(nativeCommand, args, { encoding: 'utf8', maxBuffer: 1 << 26 });
  const saved = (name, valueText) => {
    const path = join(folder, name);
    writeFileSync(join(folder, 'value.txt'), valueText);
    const made = spawnSync(nativeCommand, ['save', path, '-'], { input: valueText, maxBuffer: 1 << 26 });
    assert.equal(made.status, 0, String(made.stderr));
    return path;
  };
  const long = 'Zoë à la café '.repeat(20);
  const cases = [
    { name: 'equal values', a: '[#a: 1]', b: '[#a: 1]' },
    { name: 'the whole value', a: '1', b: '"x"' },
    { name: 'properties changed, added, removed', a: '[#w: 640, #h: 480, #name: "café €", #gone: VOID]',
      b: '[#w: 800, #h: 480, #name: "café ¤", #new: [1, 2]]' },
    { name: 'lists aligned by their longest common subsequence', a: '[1, 2, 3, 4, 5, [#x: 1]]',
      b: '[1, 3, 4, 6, 5, [#x: 2], 7]' },
    { name: 'a symbol\'s spelling, each file on a host of its own', a: '[#key: #Zoe, "k": 1.0]', b: '[#key: #zoe, "k": 1]' },
    { name: 'long strings by excerpts', a: `[#s: "${long}"]`, b: `[#s: "${long.replace('café', 'cafe')}"]` },
    { name: 'lists too unlike to align, by position',
      a: `[${Array.from({ length: 6000 }, (_, i) => i).join(', ')}]`,
      b: `[${Array.from({ length: 6001 }, (_, i) => -i - 1).join(', ')}]` },
  ];
  try {
    for (const c of cases) {
      const a = saved('a.sbx', c.a);
      const b = saved('b.sbx', c.b);
      const printed = run('diff', a, b);
      assert.equal(printed.status, c.a === c.b ? 0 : 1, `${c.name}: ${printed.stderr}`);
      const differences = sb.diff(new Uint8Array(readFileSync(a)), new Uint8Array(readFileSync(b)));
      assert.deepEqual(differences.map((d) => `${d.line}\n`).join(''), printed.stdout, c.name);
      // The data is the command's JSON form, with the value text beside it.
      const json = JSON.parse(run('diff', '--json', a, b).stdout);
      assert.equal(differences.length, json.length, c.name);
      differences.forEach((d, i) => {
        const j = json[i];
        assert.equal(d.change, j.change, c.name);
        assert.equal(d.path, j.path, c.name);
        for (const side of ['before', 'after']) {
          if (j[side] === undefined) {
            assert.equal(d[side], undefined, `${c.name}: ${side}`);
            continue;
          }
          assert.deepEqual(JSON.parse(d[`${side}Json`]), j[side], `${c.name}: ${side}`);
        }
        for (const key of ['at', 'lengths', 'entries']) assert.deepEqual(d[key], j[key], `${c.name}: ${key}`);
      });
    }
    assert.equal(sb.diff(sb.save(sb.valueTextToJson('[#a: 1]')), sb.save(sb.valueTextToJson('[#a: 1]'))).length, 0);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test('diff throws for a file that does not load, naming which', () => {
  const good = sb.save(sb.valueTextToJson('[#a: 1]'));
  const cases = [
    { first: good.subarray(0, 10), second: good, side: 'first', code: 6005 },
    { first: good, second: new Uint8Array(0), side: 'second', code: 5004, offset: 0 },
  ];
  for (const c of cases) {
    assert.throws(() => sb.diff(c.first, c.second), (error) => {
      assert.equal(error.side, c.side);
      assert.equal(error.code, sb.explain(c.side === 'first' ? c.first : c.second).damage.code);
      if (c.offset !== undefined) assert.equal(error.offset, c.offset);
      return true;
    });
  }
  assert.throws(() => sb.diff(good, 'not bytes'), TypeError);
  assert.throws(() => sb.diff(good), TypeError);
});
