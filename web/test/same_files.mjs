// node same_files.mjs STASHBOX_MJS VALUES FOLDER: the JavaScript API on the
// values and files of tests/cross_platform/web_files.sh. For the Nth line of
// value text in VALUES, FOLDER holds N.sbx (the Linux build's file) and
// N.json (its `stashbox load --json`), or N.refused (the result code).
// Saving the value through the API must give the same bytes or the same
// refusal, and loading the file the same JSON text.
import { readFileSync, existsSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [apiPath, valuesPath, folder] = process.argv.slice(2);
const { default: createStashbox } = await import(pathToFileURL(apiPath).href);
const sb = await createStashbox();
const lines = readFileSync(valuesPath, 'utf8').split('\n').filter((line) => line !== '');
let failures = 0;
const fail = (number, what) => {
  ++failures;
  console.log(`FAILED value ${number}: ${what}`);
};
for (const [index, line] of lines.entries()) {
  const number = index + 1;
  const json = sb.valueTextToJson(line);
  if (existsSync(`${folder}/${number}.refused`)) {
    const code = Number(readFileSync(`${folder}/${number}.refused`, 'utf8'));
    try {
      sb.save(json);
      fail(number, `saved, where Linux refused it with ${code}`);
    } catch (error) {
      if (error.code !== code) fail(number, `refused with ${error.code}, Linux with ${code}`);
    }
    continue;
  }
  const linuxBytes = readFileSync(`${folder}/${number}.sbx`);
  const linuxJson = readFileSync(`${folder}/${number}.json`, 'utf8');
  const saved = sb.save(json);
  if (Buffer.compare(Buffer.from(saved), linuxBytes) !== 0) fail(number, 'the API saved other bytes');
  if (sb.load(new Uint8Array(linuxBytes)) !== linuxJson) fail(number, 'the API loaded other JSON');
  if (sb.save(linuxJson).length !== linuxBytes.length) fail(number, 'the loaded JSON saves otherwise');
}
if (failures > 0) {
  console.log(`${failures} of ${lines.length} values failed`);
  process.exit(1);
}
console.log(`${lines.length} values: the API saves and loads as the Linux build`);
