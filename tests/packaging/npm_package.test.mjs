// The npm package as a user has it: installed from its tarball into a
// fresh folder and imported by its name. STASHBOX_VERSION is the project's
// version; STASHBOX_NATIVE_BUILD names the Linux build, whose command the
// bytes are held to (skipped without it).
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import createStashbox from 'stashbox';

const require = createRequire(import.meta.url);
const sb = await createStashbox();
const native = process.env.STASHBOX_NATIVE_BUILD;
const command = native ? `${native}/bin/stashbox` : '';

test('the package is of the project version and exports the API and its WebAssembly', () => {
  assert.equal(require('stashbox/package.json').version, process.env.STASHBOX_VERSION);
  for (const file of ['stashbox/stashbox_wasm.wasm', 'stashbox/stashbox_wasm.js']) {
    assert.ok(existsSync(require.resolve(file)), file);
  }
});

test('the declarations name every function of an instance', () => {
  const folder = dirname(require.resolve('stashbox/package.json'));
  const declarations = readFileSync(join(folder, require('stashbox/package.json').types), 'utf8');
  const body = declarations.match(/export interface Stashbox \{([\s\S]*?)\n\}/)[1];
  const declared = [...body.matchAll(/^ {2}(\w+)\(/gm)].map((match) => match[1]);
  assert.deepEqual(declared.sort(), Object.keys(sb).sort());
  assert.match(declarations, /export default function createStashbox\(\): Promise<Stashbox>;/);
});

test('save writes the worked example and load reads it back', () => {
  const json = '{"proplist":[[{"symbol":"a"},1],[{"symbol":"b"},"x"]]}';
  const example =
    '0001000400000030000000020000000a000200000002000000000001000000010000000200010000000300000002780000026100000262' +
    '00';
  assert.equal(Buffer.from(sb.save(json)).toString('hex'), example);
  assert.equal(sb.load(sb.save(json)), `${json}\n`);
});

test('a damaged file throws the error object with its code and offset', () => {
  const bytes = sb.save('[1, 2]'.replace(/ /g, ''));
  assert.throws(() => sb.load(bytes.subarray(0, bytes.length - 3)), (error) => {
    assert.ok(error instanceof Error);
    assert.equal(typeof error.code, 'number');
    assert.equal(typeof error.offset, 'number');
    return true;
  });
});

test('save and load give the Linux command\'s bytes and JSON', { skip: !native && 'no STASHBOX_NATIVE_BUILD' }, () => {
  const values = [
    '{"proplist":[[{"symbol":"level"},3],[{"symbol":"name"},"Ada"]]}',
    '[-2147483648,1.0,{"bits":"7ff4000000000001","float":"nan"},"café € ÿ",[[]]]',
    '{"point":[-2,7]}',
    '{"bytes":"0a0b","type":5}',
  ];
  for (const json of values) {
    const saved = spawnSync(command, ['save', '--json', '-', json]);
    assert.equal(saved.status, 0, `${json}: ${saved.stderr}`);
    assert.equal(Buffer.from(sb.save(json)).toString('hex'), saved.stdout.toString('hex'), json);
    const loaded = spawnSync(command, ['load', '--json', '-'], { input: saved.stdout, encoding: 'utf8' });
    assert.equal(loaded.status, 0, `${json}: ${loaded.stderr}`);
    assert.equal(sb.load(new Uint8Array(saved.stdout)), loaded.stdout, json);
  }
});
