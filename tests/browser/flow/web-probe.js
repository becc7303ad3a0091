// Finds the element a flow names on a web page shown in the web view's frame, as the
// desktop runner does: id or name first, then the innermost visible element whose text
// (a button's value, an input's placeholder) is the target; "~" matches a part.
// Evaluated inside the frame: (action, target) => answer.
//   find  -> "ok" | "missing"
//   tap   -> "ok" (the element scrolled into view and clicked) | "missing"
//   focus -> "ok" (focused, its text selected for typing over) | "notyping" | "missing"
//   texts -> the page's text
// eslint-disable-next-line no-unused-vars
const zenvorWebProbe = (action, target) => {
  function shown(e) {
    const r = e.getBoundingClientRect();
    const s = getComputedStyle(e);
    return r.width > 0 && r.height > 0 && s.visibility !== 'hidden' && s.display !== 'none';
  }
  function own(e) {
    if (e.tagName === 'INPUT') return e.type === 'submit' || e.type === 'button' ? e.value : e.placeholder || '';
    return (e.innerText || '').trim();
  }
  function names(e) {
    const t = own(e);
    if (!t) return false;
    return target.startsWith('~') && target.length > 1 ? t.includes(target.slice(1)) : t === target.trim();
  }
  if (action === 'texts') return document.body ? document.body.innerText : '';
  let el = document.getElementById(target) || document.getElementsByName(target)[0];
  if (!el || !shown(el)) {
    const hits = Array.from(document.querySelectorAll('body *')).filter((e) => shown(e) && names(e));
    el = hits.filter((e) => !hits.some((o) => o !== e && e.contains(o)))[0];
  }
  if (!el) return 'missing';
  if (action === 'tap') {
    el.scrollIntoView({ block: 'center', inline: 'center' });
    // After this task: the click may take the frame away before the answer returns.
    setTimeout(() => el.click(), 0);
    return 'ok';
  }
  if (action === 'focus') {
    const types = el.tagName === 'TEXTAREA' || el.isContentEditable ||
      (el.tagName === 'INPUT' && !['button', 'submit', 'reset', 'checkbox', 'radio', 'image', 'file', 'hidden', 'range', 'color'].includes(el.type));
    if (!types) return 'notyping';
    el.focus();
    if (typeof el.select === 'function') el.select();
    return document.activeElement === el ? 'ok' : 'missing';
  }
  return 'ok';
};
