// The file panel: what the file holds, as the module's explain counts it:
// its name, size, records (all and by kind) and symbols.
export function showFacts(facts) {
  const list = document.getElementById('file-facts');
  list.replaceChildren();
  if (!facts) return;
  const add = (term, detail) => {
    const dt = document.createElement('dt');
    dt.textContent = term;
    const dd = document.createElement('dd');
    dd.textContent = detail;
    list.append(dt, dd);
  };
  add('name', facts.name);
  add('size', `${facts.size} bytes`);
  add('records', String(facts.records));
  add('symbols', String(facts.symbols));
  add('kinds', Object.entries(facts.kinds).map(([kind, n]) => `${kind} ${n}`).join(', ') || 'none');
  add('summary', facts.damage ? `damaged at byte ${facts.damage.offset}: ${facts.damage.what}` : facts.summary);
}

