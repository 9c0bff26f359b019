// node bundle.mjs OUT_DIR API_SCRIPT PAGE_WASM: the page's ES modules as
// the two classic scripts that a page opened from file:// can load (a
// module script from file:// is refused, and so is a worker loaded by
// path). OUT_DIR/page.js holds page/main.js and what it imports; and
// OUT_DIR/stashbox_page.js holds, as the body of one function that the
// page never calls, the worker's source: the module's WebAssembly with its
// loader (PAGE_WASM), the API as a classic script (API_SCRIPT), and
// page/worker/worker_main.js with what it imports. The page makes the
// worker from that function's text (a Blob URL).
//
// Each module becomes a function run once, in the order of the imports:
// its imports are read from the modules run before it, its exports are
// what it answers. Only the forms written here are taken (one import per
// line, `export` before a declaration); anything else stops the build.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

function bundle(entry) {
  const done = new Map();  // path -> module name
  const parts = [];
  const visit = (path, trail) => {
    if (done.has(path)) return done.get(path);
    if (trail.includes(path)) throw new Error(`${path}: imports go round: ${trail.join(' -> ')}`);
    const source = readFileSync(path, 'utf8');
    const lines = source.split('\n');
    const imports = [];
    const exports = [];
    const body = lines.map((line, i) => {
      const where = `${relative(here, path)}:${i + 1}`;
      const imported = /^import \{([^}]*)\} from '(\.[^']*)';\s*$/.exec(line);
      if (imported) {
        const dependency = visit(resolve(dirname(path), imported[2]), [...trail, path]);
        const names = imported[1].split(',').map((n) => n.trim()).filter(Boolean)
          .map((n) => n.replace(/^(\S+) as (\S+)$/, '$1: $2'));
        imports.push(`const { ${names.join(', ')} } = ${dependency};`);
        return '';
      }
      const exported = /^export (?:async function|function|const|let|class) ([A-Za-z_$][\w$]*)/.exec(line);
      if (exported) {
        exports.push(exported[1]);
        return line.slice('export '.length);
      }
      if (/^\s*(import|export)\b/.test(line) || /\bimport\.meta\b/.test(line)) {
        throw new Error(`${where}: a form of import or export this bundler does not take`);
      }
      return line;
    });
    const name = `module_${done.size}`;
    done.set(path, name);
    parts.push(`// ${relative(here, path)}\nconst ${name} = (() => {\n${imports.join('\n')}\n${body.join('\n')}\n`
      + `return { ${exports.join(', ')} };\n})();\n`);
    return name;
  };
  visit(resolve(entry), []);
  return `'use strict';\n${parts.join('\n')}`;
}

const [outDir, apiScript, pageWasm] = process.argv.slice(2);
const page = bundle(join(here, 'page', 'main.js'));
writeFileSync(join(outDir, 'page.js'), `// stashBox's page, made from web/page/ by web/bundle.mjs.\n(() => {\n${page}})();\n`);
const worker = bundle(join(here, 'page', 'worker', 'worker_main.js'));
writeFileSync(join(outDir, 'stashbox_page.js'),
  '// The source of the page\'s worker, made by web/bundle.mjs: the module, the API, the worker.\n'
  + `function stashboxWorkerSource() {\n${readFileSync(pageWasm, 'utf8')}\n${readFileSync(apiScript, 'utf8')}\n`
  + `(() => {\n${worker}})();\n}\n`);
